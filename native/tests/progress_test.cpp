// The progress notifier: its phases, thresholds and callback list.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "progress_notifier.h"
#include "source_count.h"
#include "vumo/vumo.h"

namespace vumo {
namespace {

// Drives the shared progress notifier through its phases and checks the recorded calls, then
// checks the statements built to count rows. record appends each count and phase to this list,
// which the fixture empties before each test. Callbacks stay registered until unadvised, so the
// fixture removes record both before and after a test.
std::vector<std::pair<int32_t, int32_t>> calls;

int32_t record(int32_t count, int32_t phase) {
    calls.emplace_back(count, phase);
    return 0;
}

// Fills places in the callback list without adding to calls.
int32_t recordToo(int32_t, int32_t) { return 0; }

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        VumoUnadvise(record);
        ASSERT_EQ(VumoAdvise(record), 0);
    }
    void TearDown() override { VumoUnadvise(record); }
};

TEST_F(ProgressTest, ReportsEachTwentiethFromTheLastReport) {
    progressNotifier().notify(1000, 1);
    // A twentieth of 1000 is 50. After the report at 50, 99 is one row short and 100 is due; the
    // jump to 500 gives one call, and the next is due at 550.
    for (int32_t done : {49, 50, 99, 100, 500, 540, 549, 550, 1000}) progressNotifier().notify(done, 2);
    progressNotifier().notify(1000, 3);
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{
                         {1000, 1}, {50, 2}, {100, 2}, {500, 2}, {550, 2}, {1000, 2}, {1000, 3}}));
}

TEST_F(ProgressTest, SmallTotalsReportEveryRow) {
    // A twentieth of 19 is less than one row, so every step is due. The notice with phase 4 does
    // not reach the callback.
    progressNotifier().notify(19, 1);
    for (int32_t done = 1; done <= 3; ++done) progressNotifier().notify(done, 2);
    progressNotifier().notify(19, 4);
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{19, 1}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST_F(ProgressTest, CallbackListKeepsDuplicatesAndRefusesTheTwentyFirst) {
    ASSERT_EQ(VumoAdvise(record), 0);
    progressNotifier().notify(5, 3);
    EXPECT_EQ(calls.size(), 2u) << "registered twice, called twice";
    VumoUnadvise(record);
    calls.clear();
    progressNotifier().notify(5, 3);
    EXPECT_TRUE(calls.empty()) << "one unadvise removes both entries";

    // The unadvise above took out both entries, so the loop starts from an empty list and fills it
    // exactly.
    for (size_t i = 0; i < kMaxProgressCallbacks; ++i) ASSERT_EQ(VumoAdvise(recordToo), 0);
    EXPECT_EQ(VumoAdvise(record), -1);
    VumoUnadvise(recordToo);
    EXPECT_EQ(VumoAdvise(record), 0);
}

// The select list gives way to count(*), and the text from FROM on is kept up to a closing ORDER
// BY. An ORDER BY inside brackets or a string literal stays.
TEST(CountStatement, FromTheFirstFromAndWithoutAFinalOrderBy) {
    struct Case {
        const char* read;
        const char* count;  // null: none can be built
    } cases[] = {
        {"SELECT a, b FROM t WHERE a > 1", "select count(*)  FROM t WHERE a > 1"},
        {"select a from t order by a", "select count(*)  from t "},
        {"select a from t where b in (select c from u order by c) order by a desc",
         "select count(*)  from t where b in (select c from u order by c) "},
        {"select a from t where n = 'x order by y'", "select count(*)  from t where n = 'x order by y'"},
        {"SELECT id, \"it's\", `it's` FROM t ORDER BY id", "select count(*)  FROM t "},
        {"select a, b", nullptr},
        {"update t set a = 1", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> built = buildCountStatement(c.read);
        if (c.count == nullptr) {
            EXPECT_FALSE(built) << c.read;
        } else {
            ASSERT_TRUE(built) << c.read;
            EXPECT_EQ(*built, c.count);
        }
    }
}

// The count equals the rows read only if each counted row yields one row. With 10 rows in t,
// max(a) reads one row while counting gives 10; DISTINCT and LIMIT can break the match too.
TEST(CountStatement, CountsEveryRowReadOnlyForAPlainSelect) {
    struct Case {
        const char* read;
        bool countsEveryRow;
    } cases[] = {
        {"SELECT a, b FROM t WHERE a > 1 ORDER BY a", true},
        {"  select * from t, u where t.k = u.k", true},
        {"select a from t where b in (select c from u)", true},
        {"SELECT DISTINCT a FROM t", false},
        {"select a, count(*) from t group by a", false},
        {"select max(a) from t", false},
        {"select (select max(c) from u) from t", false},
        {"select 'x from y', a from t", false},
        {"select a from t limit 10", false},
        {"select a from t union all select a from u", false},
        {"select a from t except select a from u", false},
        {"with w as (select a from t) select a from w", false},
        {"update t set a = 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(countsEveryRowRead(c.read), c.countsEveryRow) << c.read;
}

}  // namespace
}  // namespace vumo
