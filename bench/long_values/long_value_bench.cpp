// Long values moved piece by piece through the data-access layer (see CMakeLists.txt), each
// road timed beside the sqlite3 shell moving the same bytes between a file and a cell.

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "bare_odbc.h"
#include "bench_services.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using automation::ByteArray;
using automation::Variant;

// One megabyte of value is 32 pieces, so the default 50 MB takes 1,600 appends for each value.
constexpr std::size_t kPiece = 32768;

// The fixed start state gives the same bytes on every run, so runs can be compared. The arithmetic
// wraps at 32 bits, which is defined for unsigned numbers. The top byte is taken because the low
// bits of such a generator repeat after short cycles.
ByteArray valueBytes(std::size_t size) {
    ByteArray bytes(size);
    std::uint32_t state = 42;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

// Letters, with a two-byte character now and then so that pieces split characters.
std::string valueText(std::size_t size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    // Two letters give way to one character of two bytes, so the text keeps exactly size bytes.
    // The bound i + 1 < size keeps the second byte inside the text.
    for (std::size_t i = 1000; i + 1 < size; i += 4099) text.replace(i, 2, "\xc3\xa9");
    return text;
}

// A time of zero prints a rate of 0.0 instead of dividing by it. The flush shows each line as soon
// as its step ends, even when the output goes to a file or a pipe.
void print(const std::string& what, double megabytes, double seconds) {
    std::printf("  %-66s %7.1f MB %7.2f s %8.1f MB/s  peak %ld MB\n", what.c_str(), megabytes, seconds,
                seconds > 0 ? megabytes / seconds : 0.0, bench::peakMegabytes());
    std::fflush(stdout);
}

// Times one step; a step that fails is reported and the road goes on.
bool timed(const std::string& what, double megabytes, const std::function<void()>& work) {
    try {
        // The work runs while the arguments are being evaluated, so when it throws, print is not
        // entered and the step gets only its failure line.
        print(what, megabytes, bench::secondsOf(work));
        return true;
    } catch (const std::exception& e) {
        std::printf("  %-66s failed: %s\n", what.c_str(), e.what());
        return false;
    }
}

// Called inside a timed step, so a difference turns into that step's failure line and does not
// stop the program.
void require(bool done, const std::string& what) {
    if (!done) throw std::runtime_error(what + ": the value read back differs");
}

// Writes row 1. The query for id 0 matches nothing in the fresh table; it only gives the recordset
// its columns, so that a new row can be added. Both long values grow by appended pieces before the
// row is saved.
void writeThroughRecordset(ado::Connection& connection, const std::string& text, const ByteArray& bytes) {
    auto rows = connection.execute("SELECT id, body, image FROM longs WHERE id = 0");
    rows->addNew();
    rows->fields()["id"].setValue(Variant(std::int32_t{1}));
    for (std::size_t at = 0; at < text.size(); at += kPiece)
        rows->fields()["body"].appendChunk(Variant(text.substr(at, kPiece)));
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        // The last piece may be shorter than the others. substr cuts the text at its end by
        // itself, but the iterator range for the bytes must be limited by hand.
        const auto end = std::min(bytes.size(), at + kPiece);
        rows->fields()["image"].appendChunk(Variant(ByteArray(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                              bytes.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    // In ADO, Update completes the new row in the recordset and UpdateBatch sends the waiting rows
    // to the database, so the order of the two calls matters.
    rows->update();
    rows->updateBatch();
}

// Writes row 2, so that it does not collide with the primary key of the row written through the
// recordset. The parameters are created with size 0 and take their values piece by piece before
// the command runs.
void writeThroughParameters(const std::shared_ptr<ado::Connection>& connection, const std::string& text,
                            const ByteArray& bytes) {
    ado::Command insert;
    insert.setActiveConnection(connection);
    insert.setCommandText("INSERT INTO longs (id, body, image) VALUES (2, ?, ?)");
    auto body = insert.createParameter("body", ado::adLongVarWChar, ado::adParamInput, 0);
    auto image = insert.createParameter("image", ado::adLongVarBinary, ado::adParamInput, 0);
    for (std::size_t at = 0; at < text.size(); at += kPiece) body->appendChunk(Variant(text.substr(at, kPiece)));
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const auto end = std::min(bytes.size(), at + kPiece);
        image->appendChunk(Variant(ByteArray(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                             bytes.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    // The question marks are filled by position, so body must be appended before image.
    insert.parameters().append(body);
    insert.parameters().append(image);
    insert.execute();
}

// Both values of the row read in pieces, as blob readers take them.
std::pair<std::string, std::string> readInPieces(ado::Connection& connection, int id) {
    auto rows = connection.execute("SELECT body, image FROM longs WHERE id = " + std::to_string(id));
    std::pair<std::string, std::string> values;
    // The body is read to its end before the image is begun. The address of the target tells which
    // of the two columns belongs to it.
    for (auto* target : {&values.first, &values.second}) {
        auto& field = rows->fields()[target == &values.first ? 0 : 1];
        // Each call goes on where the last one stopped, and a null piece marks the end. Text
        // pieces and byte pieces are both appended to a plain string, so the caller can compare
        // the two values in one step.
        for (Variant piece = field.getChunk(kPiece); !piece.isNull(); piece = field.getChunk(kPiece)) {
            if (const auto* text = piece.stringValue()) target->append(*text);
            if (const auto* held = piece.bytesValue()) target->append(held->begin(), held->end());
        }
    }
    return values;
}

// Runs one connection string through both ways of writing, then reads back what each wrote. The
// figures count 2 * megabytes because a row holds a text and a byte array of that size each.
void road(const std::string& name, const std::string& connectionString, const std::string& file, double megabytes,
          const std::string& text, const ByteArray& bytes) {
    // The file is made anew, because the shell timings and the road before use the same path; ids
    // 1 and 2 must be free, and the table needs the body column that the shell's own table lacks.
    bench::runShell("rm -f '" + file + "' && sqlite3 '" + file +
                    "' 'CREATE TABLE longs (id INTEGER NOT NULL PRIMARY KEY, body TEXT, image BLOB)'");
    auto connection = std::make_shared<ado::Connection>();
    connection->open(connectionString + file);
    const bool byRecordset = timed(name + ": recordset, pieces appended, UpdateBatch", 2 * megabytes,
                                   [&] { writeThroughRecordset(*connection, text, bytes); });
    const bool byParameters = timed(name + ": command, parameter pieces appended, Execute", 2 * megabytes,
                                    [&] { writeThroughParameters(connection, text, bytes); });
    // The bytes are copied into a string to match the type readInPieces returns, so one comparison
    // covers both values.
    const std::pair<std::string, std::string> written{text, std::string(bytes.begin(), bytes.end())};
    for (const int id : {1, 2}) {
        // A row whose write failed is passed over, since reading it would only report the same
        // failure again.
        if (!(id == 1 ? byRecordset : byParameters)) continue;
        // The comparison with the written values runs inside the timed work, so its cost is part
        // of the read figure.
        timed(name + ": recordset read, GetChunk pieces, row " + std::to_string(id), 2 * megabytes,
              [&] { require(readInPieces(*connection, id) == written, name); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 50;
        const std::size_t size = megabytes * 1024 * 1024;
        // The process id in the name keeps two runs at the same time out of each other's files.
        const auto folder = std::filesystem::temp_directory_path() / ("long_value_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "longs.db").string();
        const std::string inFile = (folder / "in.bin").string();
        const std::string outFile = (folder / "out.bin").string();
        const std::string text = valueText(size);
        const ByteArray bytes = valueBytes(size);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell reads it.
        std::ofstream(inFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::printf("One %zu MB text and one %zu MB byte array, pieces of %zu bytes\n", megabytes, megabytes, kPiece);

        bench::runShell("sqlite3 '" + file + "' 'CREATE TABLE longs (id INTEGER PRIMARY KEY, image BLOB)'");
        // The shell moves only the byte array, so its figure counts megabytes once, where the
        // roads count it twice.
        print(
            "sqlite3 shell: readfile() into a cell", static_cast<double>(megabytes), bench::secondsOf([&] {
                bench::runShell("sqlite3 '" + file + "' \"INSERT INTO longs VALUES (1, readfile('" + inFile + "'))\"");
            }));
        print("sqlite3 shell: writefile() from the cell", static_cast<double>(megabytes), bench::secondsOf([&] {
                  // writefile() returns the number of bytes written, which the shell would print
                  // among the figures; hence /dev/null.
                  bench::runShell("sqlite3 '" + file + "' \"SELECT writefile('" + outFile +
                                  "', image) FROM longs\" >/dev/null");
              }));

        road("desktop provider", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", file, static_cast<double>(megabytes),
             text, bytes);
        road("SQLite3 ODBC driver", "DRIVER=SQLite3;Database=", file, static_cast<double>(megabytes), text, bytes);
        std::filesystem::remove_all(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "long_value_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
