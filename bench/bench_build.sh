# Sourced by the benchmark scripts: `bench_build TARGET...` installs the peers (scripts/setup
# --bench), builds the targets optimised in build-bench, and sets $build to that folder. $root is
# the source tree.
bench_build() {
  "$root/scripts/setup" --bench
  build="$root/build-bench"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_BENCH=ON \
    -DZEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}
