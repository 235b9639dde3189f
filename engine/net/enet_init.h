#pragma once
// ENet keeps process-wide state; it is set up once, on first use, and left
// in place until the process ends.
namespace eng {
// Returns false when ENet could not be initialised (no sockets available).
bool ensureEnetInitialized();
}  // namespace eng
