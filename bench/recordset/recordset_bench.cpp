// Usage: recordset_bench [rows]   (100000 when not given)
// Saves a recordset of five mixed columns, then times: pugixml parsing the file alone, Open
// of the file, Sort on two fields and a Filter. Goal: Open takes at most 1.5 times as long as
// the parse alone.

#include "ado/recordset.h"
#include "automation/vb_date.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using automation::Variant;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work, int repeats = 5) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void writeSample(const std::string& path, int rows) {
    auto rs = ado::Recordset::create();
    rs->fields().append("id", ado::adInteger, 4, ado::adFldFixed);
    rs->fields().append("name", ado::adVarWChar, 40, ado::adFldMayBeNull);
    rs->fields().append("price", ado::adDouble, 8, ado::adFldFixed | ado::adFldMayBeNull);
    rs->fields().append("changed", ado::adDBTimeStamp, 16, ado::adFldMayBeNull);
    ado::Field& amount = rs->fields().append("amount", ado::adNumeric, 19, ado::adFldMayBeNull);
    amount.setPrecision(12);
    amount.setNumericScale(2);
    rs->open();
    std::srand(7);
    double day = automation::DateSerial(2000, 1, 1);
    for (int i = 0; i < rows; ++i) {
        int r = std::rand();
        rs->loadRow({Variant(i + 1), Variant("customer " + std::to_string(r % 5000) + " & sons"),
                     Variant((r % 100000) / 100.0), Variant::date(day + (r % 9000) + (r % 86400) / 86400.0),
                     i % 10 == 0 ? Variant::null() : Variant(std::to_string(r % 1000000) + ".25")});
    }
    std::filesystem::remove(path);
    rs->save(path);
}

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string path = (std::filesystem::temp_directory_path() / "tarnwick_recordset_bench.xml").string();
    writeSample(path, rows);
    std::printf("file: %s, %d rows, %.1f MB\n", path.c_str(), rows,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    // Parse and Open take turns, so that both meet the same state of the machine, and each
    // releases what it made outside its timing before the other runs.
    double parse = 1e30, open = 1e30;
    std::shared_ptr<ado::Recordset> rs;
    for (int i = 0; i < 7; ++i) {
        rs.reset();
        auto document = std::make_unique<pugi::xml_document>();
        parse = std::min(parse, secondsOf(
                                    [&] {
                                        if (!document->load_file(path.c_str())) std::abort();
                                    },
                                    1));
        document.reset();
        rs = ado::Recordset::create();
        open = std::min(open, secondsOf([&] { rs->openFile(path); }, 1));
    }
    // Open leaves the values in the file until they are used: the first Sort reads them all.
    double firstSort = secondsOf([&] { rs->setSort("name, price DESC"); }, 1);
    double sort = secondsOf([&] {
        rs->setSort("");
        rs->setSort("name, price DESC");
    });
    std::int64_t matching = 0;
    double filter = secondsOf([&] {
        rs->setFilter("price > 500 AND name LIKE 'customer 1*'");
        matching = rs->recordCount();
    });
    auto perSecond = [&](double seconds) { return seconds > 0 ? rows / seconds : 0.0; };
    std::printf("pugixml parse: %8.1f ms  %12.0f rows/s\n", parse * 1e3, perSecond(parse));
    std::printf("Open:          %8.1f ms  %12.0f rows/s  (%.2f x the parse; goal <= 1.5)\n", open * 1e3,
                perSecond(open), open / parse);
    std::printf("first Sort:    %8.1f ms  %12.0f rows/s  (reads every value)\n", firstSort * 1e3, perSecond(firstSort));
    std::printf("Sort:          %8.1f ms  %12.0f rows/s\n", sort * 1e3, perSecond(sort));
    std::printf("Filter:        %8.1f ms  %12.0f rows/s  (%lld rows match)\n", filter * 1e3, perSecond(filter),
                static_cast<long long>(matching));
    if (!std::getenv("KEEP_BENCH_FILE")) std::filesystem::remove(path);
    return 0;
}
