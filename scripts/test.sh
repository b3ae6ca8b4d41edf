#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite, makes and
# checks the Debian package, builds and tests the Windows build under Wine, then the suite
# again under the sanitizers (the engine's and
# playback's tests under ThreadSanitizer), then the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# One style for the whole tree (.clang-format).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")
# The Debian package from the same build, checked as the archive checks one: no lintian
# error or warning, and metainfo that AppStream takes.
rm -f build/quilby-mp3-player_*.deb
(cd build && cpack -G DEB)
lintian --fail-on error,warning build/quilby-mp3-player_*.deb
appstreamcli validate --no-net data/quilby-mp3-player.metainfo.xml
# The Windows build: cross-built with MinGW-w64, its tests run under Wine in a session of its
# own, its installer made and checked (scripts/windows.sh).
bash scripts/windows.sh
# The same suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILBY_SANITIZE=ON -DQUILBY_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
unset LSAN_OPTIONS
# The tests of the engine and of playback again, built with ThreadSanitizer: the threads that
# share the sound (decoding, the output's callback, the output closer, the UI) race nowhere.
# Suppressed: only reports from inside libraries that are not built with it (tests/tsan.supp).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILBY_TSAN=ON -DQUILBY_BENCH=OFF >/dev/null
mapfile -t threaded < <(cd tests && ls media_*_test.cpp playback_*_test.cpp | sed 's/\.cpp$//')
cmake --build build-tsan -j"$(nproc)" --target "${threaded[@]}"
(cd build-tsan && TSAN_OPTIONS="suppressions=$PWD/../tests/tsan.supp" ctest --output-on-failure -j"$(nproc)" -R '^(media|playback)_')
# Our own parsers under libFuzzer, a bounded time each (QUILBY_FUZZ_SECONDS, default 60).
bash scripts/fuzz.sh "${QUILBY_FUZZ_SECONDS:-60}"
