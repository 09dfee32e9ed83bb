/*
 * Builds a CopyTable field by field without an engine or a database, so that a test decides the
 * flags and columns its statements are made from.
 */
#pragma once
// Target tables of a copy plan built in memory for the tests.

#include "core/copyplan/copy_plan.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct PlanColumn {
    std::string name, scolumn, stable;
};

struct TableFlags {
    bool copyData = true;
    std::string filter;
    std::string join;
    bool copyIndex = false;
};

inline std::shared_ptr<CopyTable> tableOf(const std::string& name, const std::vector<PlanColumn>& columns,
                                          const TableFlags& flags = {}) {
    auto table = std::make_shared<CopyTable>();
    table->name = name;
    table->copyData = flags.copyData;
    table->filter = flags.filter;
    table->join = flags.join;
    table->copyIndex = flags.copyIndex;
    // Fields keep the order given, which fixes the select list and the table letters; each is
    // stored under its target name.
    for (const PlanColumn& column : columns) {
        auto field = std::make_shared<CopyField>();
        field->Init(column.name, column.scolumn, column.stable);
        table->copyFields.Add(field, field->name);
    }
    return table;
}

}  // namespace tarnwick::testing
