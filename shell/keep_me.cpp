/*
 * Gives an object a lasting name when it wakes, or destroys it if another object already holds
 * that name. awake relies on configure having filled renameTo from the scene values.
 */
#include "shell/keep_me.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"

namespace ludo {

void KeepMe::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<KeepMe> table = eng::FieldTable<KeepMe>()
        .param("renameTo", &KeepMe::renameTo);
    // clang-format on
    table.configure(*this, v);
}

void KeepMe::awake() {
    eng::GameObject* me = gameObject();
    if (renameTo.empty()) {
        eng::Log::error("KeepMe: renameTo is not set on " + me->name());
        return;
    }
    if (renameTo == me->name()) {
        eng::Log::error("KeepMe: renameTo must differ from the name in the scene: " + me->name());
        return;
    }
    // The lookup must precede the renaming, while a fresh copy still bears its scene name and
    // cannot be mistaken for the kept object.
    eng::GameObject* kept = eng::Scene::current().findAny(renameTo);
    if (kept && kept != me) {
        eng::Scene::current().destroy(me);  // the copy from a second load
        return;
    }
    me->setName(renameTo);
    me->dontDestroyOnLoad = true;
}

}  // namespace ludo
