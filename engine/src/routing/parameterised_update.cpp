#include "routing/parameterised_update.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "zelk/result_helpers.h"

#include <vector>

namespace zelk {
std::int32_t RunParameterisedUpdate(const std::shared_ptr<ado::Connection>& readConnection,
                                    const std::shared_ptr<ado::Connection>& writeConnection,
                                    const std::string& readStatement, const std::string& writeStatement) {
    const OpenRowset read(readConnection->execute(readStatement));
    ado::Recordset* rows = read.get();
    if (!rows || rows->state() != ado::adStateOpen || (rows->bof() && rows->eof())) return 0;

    auto command = ado::Command::create();
    command->setActiveConnection(writeConnection);
    command->setCommandText(writeStatement);
    auto& fields = rows->fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const ado::Field& field = fields.item(i);
        command->parameters().append(
            command->createParameter(field.name(), field.type(), ado::adParamInput, field.definedSize()));
    }

    std::int64_t total = 0;
    std::vector<automation::Variant> values(fields.count());
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = fields.item(i).value();
        std::int64_t affected = -1;
        command->execute(&affected, values, ado::adExecuteNoRecords);
        if (affected > 0) total += affected;
    }
    command->setActiveConnection(nullptr);
    return static_cast<std::int32_t>(total);
}

}  // namespace zelk
