#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tarnwick with sanitizers, starts private
# database servers and runs every test against them. Servers are stopped whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# CI first checks that every C++ file is laid out as .clang-format says, and that the maps of
# gui/, engine/, native/ and platform/ name every source file of their folder and no file that is
# not there; both checks name what they find before the run fails.
if [ "${CI:-}" = "true" ]; then
  checks=0
  bash scripts/check_format.sh || checks=1
  bash scripts/check_maps.sh || checks=1
  if [ "$checks" -ne 0 ]; then exit 1; fi
fi

build=${TARNWICK_BUILD_DIR:-build/test}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON \
      -DTARNWICK_WERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)"

# CI also builds (without running) the optimised configuration, whose warnings differ.
if [ "${CI:-}" = "true" ]; then
  release=${TARNWICK_RELEASE_BUILD_DIR:-build/release-werror}
  cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WERROR=ON >/dev/null
  cmake --build "$release" -j "$(nproc)"
fi

# CI also builds the libFuzzer fuzzers with clang, so that one that does not link fails, and
# runs each for a few seconds from its seed corpus (new inputs go to a scratch folder, not
# into the corpus).
if [ "${CI:-}" = "true" ]; then
  fuzz=${TARNWICK_FUZZ_BUILD_DIR:-build/fuzz}
  CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_FUZZ=ON \
        -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF >/dev/null
  cmake --build "$fuzz" -j "$(nproc)" --target fuzz_keyword_search fuzz_list_split fuzz_statement_rewrite sqltext_fuzz \
    date_time_reading_fuzz
  fuzz_scratch=$(mktemp -d)
  for fuzzer in keyword_search:keyword list_split:lists statement_rewrite:rewrite; do
    mkdir -p "$fuzz_scratch/${fuzzer%%:*}"
    "$fuzz/engine/fuzz/fuzz_${fuzzer%%:*}" -max_total_time=10 -timeout=10 \
      "$fuzz_scratch/${fuzzer%%:*}" "engine/fuzz/corpus/${fuzzer##*:}"
  done
  for fuzzer in sqltext:corpus date_time_reading:corpus/stamps; do
    mkdir -p "$fuzz_scratch/${fuzzer%%:*}"
    "$fuzz/platform/sqltext/fuzz/${fuzzer%%:*}_fuzz" -max_total_time=10 -timeout=10 \
      "$fuzz_scratch/${fuzzer%%:*}" "platform/sqltext/fuzz/${fuzzer##*:}"
  done
  rm -rf "$fuzz_scratch"
fi

source scripts/services.sh
trap stop_test_services EXIT
trap 'exit 130' INT TERM
start_test_services

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
# ctest starts first the tests it knows to take long, from the durations it kept of earlier
# runs in the build folder. A fresh build has none, and would start the tests in the order
# they are listed, leaving long ones to the end of the run; it takes the durations of a
# developer's run instead (scripts/test-costs.txt, ctest's own format: to refresh it, copy
# the build folder's Testing/Temporary/CTestCostData.txt after a full run).
costs="$build/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp scripts/test-costs.txt "$costs"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

# CI also runs the thread tests under ThreadSanitizer (the engine objects on two threads, also
# beside other programs on one SQLite file, the native library's transfers taking turns on one
# connection, its transactions on one SQLite file from two threads, its text files written
# from several threads, and the cursors read ahead on a thread of their own, COPY reads among
# them giving their session back from that thread, failing while their owner's statements fail,
# and cancelled while the server works out their first row): a build of its own that holds only
# those tests and what they stand on.
if [ "${CI:-}" = "true" ]; then
  tsan=${TARNWICK_TSAN_BUILD_DIR:-build/tsan}
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_TSAN=ON -DTARNWICK_BENCH=OFF >/dev/null
  cmake --build "$tsan" -j "$(nproc)" --target zelk_live_tests vumo_tests ado_connection_tests
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
  "$tsan/engine/tests/zelk_live_tests" --gtest_filter='Databases/EngineThreads.*:SqliteFileAliasWriters.*'
  "$tsan/native/tests/vumo_tests" --gtest_filter='TransferThreads.*:TextFileSlotThreads.*:SqliteWriterThreads.*'
  "$tsan/platform/ado/tests/ado_connection_tests" --gtest_filter='*ForwardCursorTest.*ReadAhead*:*Cancellation*:CopyCursorTest.*ReadAhead*'
fi
