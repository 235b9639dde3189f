#pragma once
// Each subsystem's registration of its component types and driver fields.

namespace ludo {
void registerMatchComponents();
void registerShellComponents();
void registerOnlineComponents();
void registerSceneComponents();
void registerDialogComponents();
}  // namespace ludo
