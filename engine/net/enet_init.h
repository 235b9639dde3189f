#pragma once
// ENet keeps process-wide state; it is set up once, on first use, and left
// in place until the process ends.
struct _ENetPeer;

namespace eng {
// Returns false when ENet could not be initialised (no sockets available).
bool ensureEnetInitialized();

// ENet throws away a share of a peer's unreliable sends whenever a round
// trip takes longer than usual (its packet throttle), even on a link that
// loses nothing. The relay's unacknowledged sends are calls the game repeats
// only after a second or more, and their traffic is paced far below any
// link's capacity, so each of them must leave: the throttle stays fully
// open on this end, and the other end is told to keep it open too.
void keepUnreliableSends(_ENetPeer* peer);
}  // namespace eng
