#include "engine/desktop/window_keeper.h"

#include "engine/core/input.h"

namespace eng {

WindowKeeper::WindowKeeper(Backend* backend, std::string dataDir) : backend_(backend), dataDir_(std::move(dataDir)) {
    if (auto stored = dataDir_.empty() ? std::nullopt : WindowStore::load(dataDir_)) saved_ = *stored;
    current_ = saved_;  // a window that opens fullscreen keeps the stored normal size
    observe();
    if (saved_.width == 0) saved_ = current_;  // nothing stored yet: nothing to write until it changes
}

void WindowKeeper::observe() {
    if (!backend_) return;
    WindowState s = backend_->windowState();
    current_.fullscreen = s.fullscreen;
    current_.maximized = s.maximized;
    // Fullscreen and maximised windows keep the normal size they came from.
    if (!s.fullscreen && !s.maximized && s.width > 0 && s.height > 0) {
        current_.width = s.width;
        current_.height = s.height;
    }
}

void WindowKeeper::afterUpdate() {
    if (!backend_) return;
    for (const auto& e : Input::frameEvents())
        if (e.type == InputEvent::Type::KeyDown && e.key == Key::F11)
            backend_->setFullscreen(!backend_->windowState().fullscreen);
    StoredWindow before = current_;
    observe();
    if (current_ == saved_) {
        unchangedFrames_ = 0;
        return;
    }
    bool modeChanged = current_.fullscreen != saved_.fullscreen || current_.maximized != saved_.maximized;
    unchangedFrames_ = current_ == before ? unchangedFrames_ + 1 : 0;
    if (modeChanged || unchangedFrames_ >= kSettleFrames) store();
}

void WindowKeeper::shutdown() {
    observe();
    if (!(current_ == saved_)) store();
}

void WindowKeeper::store() {
    unchangedFrames_ = 0;
    if (dataDir_.empty()) {
        saved_ = current_;
        return;
    }
    // A folder that cannot be written is told once (the log), not every frame.
    WindowStore::save(dataDir_, current_);
    saved_ = current_;
}

}  // namespace eng
