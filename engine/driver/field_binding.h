#pragma once
// Shows the fields of a field table (engine/core/field_table.h) in the
// automation driver's `state` reply and lets `set` write them, in the order
// the table declares them: each field marked show(), under its name or its
// driver path, read-only where marked so. Call it where the fields belong in
// the reply's order (the reply keeps the order of registration).
//
// Instance fields are read and written through `owner()`: while it gives
// none (no such component in the scene) they read as zero, false or empty
// and writes are ignored. Class-wide fields need no owner.
#include <functional>

#include "engine/core/field_table.h"

namespace eng {

void showFields(const std::vector<FieldEntry>& entries, std::function<void*()> owner = {});

template <class Owner>
void showFields(const FieldTable<Owner>& table, std::function<Owner*()> owner = {}) {
    std::function<void*()> any;
    if (owner) any = [owner]() -> void* { return owner(); };
    showFields(table.entries(), std::move(any));
}

}  // namespace eng
