# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts; sourced after `root` is set to the
# project's root.

# bench_build DIR MAX_JOBS TARGET...: a Release build of the targets in DIR,
# with at most MAX_JOBS jobs (the machine may be shared).
bench_build() {
  local dir=$1 max=$2
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSELLORA_TESTS=OFF \
    -DSELLORA_BENCH=OFF >/dev/null
  cmake --build "$dir" --target "$@" -j "$(( $(nproc) < max ? $(nproc) : max ))" >/dev/null
}

# bench_credential: in the current folder, one RSA 2048 key and its
# self-signed certificate (key.pem, cert.pem), and the PKCS#12 bench.p12
# with the password in the file pass.
bench_credential() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout key.pem -out cert.pem \
    -subj "/CN=Banco de pruebas" >/dev/null 2>&1
  echo "bench" > pass
  openssl pkcs12 -export -name bench -inkey key.pem -in cert.pem -passout file:pass -out bench.p12
}

# now_ns: the wall clock in nanoseconds, read by the shell itself (a `date`
# process would add its own start to every figure); microsecond precision.
now_ns() {
  local t=${EPOCHREALTIME//[.,]/}
  echo "${t}000"
}

# stats VALUE...: "median [min-max]" of the numeric values, "-" when none.
stats() {
  printf '%s\n' "$@" | grep -E '^-?[0-9.]+$' | LC_ALL=C sort -g | awk '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "-"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.3f [%.3f-%.3f]\n", m, v[1], v[NR]
    }'
}
