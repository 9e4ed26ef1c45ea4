# Shared by scripts/windows and scripts/test: the Windows builds' dependencies.
#   tw_windows_deps ARCH ROOT   (ARCH: x86_64 or i686; ROOT: the Windows build tree)
# libjpeg-turbo, lcms2 and SQLite come from Debian's source packages (the versions the Linux
# build uses, Debian's patches applied), fetched once into ROOT/deps/src and built static, with
# libjpeg-turbo's SIMD code, into ROOT/deps/ARCH. A prefix that holds the same versions is
# reused. zlib comes from libz-mingw-w64-dev, GoogleTest from /usr/src/googletest.

TW_WINDOWS_PACKAGES=(cmake ninja-build dpkg-dev make nasm mingw-w64 libz-mingw-w64-dev
  googletest zip tcl)

# The Debian version of a source package: the one the installed Linux build package came
# from, else the candidate APT would install.
tw_source_version() {
  local binary=$1 version
  version=$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null || true)
  if [ -z "$version" ]; then
    version=$(apt-cache policy "$binary" | awk '/Candidate:/ {print $2}')
  fi
  echo "$version"
}

# APT needs a deb-src entry to fetch sources; Debian's images ship only binary entries.
tw_ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "APT has no deb-src entry; as root add one (Types: deb-src) and run apt-get update." >&2
    exit 1
  fi
  local sources=/etc/apt/sources.list.d/debian.sources
  local added=/etc/apt/sources.list.d/tintwell-deb-src.sources
  if [ -f "$sources" ]; then
    # The same stanzas with the source type: same URIs, suites, components and keys.
    sed -n 's/^Types:.*/Types: deb-src/; /^#/d; p' "$sources" >"$added"
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list \
      >/etc/apt/sources.list.d/tintwell-deb-src.list
  else
    echo "No APT sources found to derive a deb-src entry from." >&2
    exit 1
  fi
  echo "Added deb-src entries; updating APT's lists." >&2
  apt-get update -qq
}

# Unpacks source package NAME at VERSION into ROOT/deps/src (once) and prints its folder.
tw_fetch_source() {
  local name=$1 version=$2 src=$3
  local upstream=${version#*:}
  upstream=${upstream%-*}
  local dir="$src/$name-$upstream"
  if [ ! -f "$dir/.tw-version" ] || [ "$(cat "$dir/.tw-version")" != "$version" ]; then
    tw_ensure_deb_src
    rm -rf "$dir"
    mkdir -p "$src"
    (cd "$src" && apt-get source -qq --only-source "$name=$version" >&2)
    echo "$version" >"$dir/.tw-version"
  fi
  echo "$dir"
}

tw_build_libjpeg_turbo() {
  local srcdir=$1 arch=$2 prefix=$3 work=$4 toolchain=$5
  cmake -S "$srcdir" -B "$work/libjpeg-turbo" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_ASM_NASM_COMPILER=nasm \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev >"$work/libjpeg-turbo.log"
  cmake --build "$work/libjpeg-turbo" --target jpeg-static -j "$TW_JOBS" >>"$work/libjpeg-turbo.log"
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$work/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
  cp "$srcdir/jpeglib.h" "$srcdir/jmorecfg.h" "$srcdir/jerror.h" "$prefix/include/"
  cp "$work/libjpeg-turbo/jconfig.h" "$prefix/include/"
}

tw_build_lcms2() {
  local srcdir=$1 arch=$2 prefix=$3 work=$4
  local build="$work/lcms2"
  rm -rf "$build"
  mkdir -p "$build"
  (cd "$build" && "$srcdir/configure" --host="$arch-w64-mingw32" --prefix="$prefix" \
      --disable-shared --enable-static --without-jpeg --without-tiff --without-zlib \
      CC="$arch-w64-mingw32-gcc-posix" CFLAGS="-O2 $(tw_arch_cflags "$arch")" \
      >"$work/lcms2.log" &&
    make -C src -j "$TW_JOBS" install >>"$work/lcms2.log" &&
    make -C include install >>"$work/lcms2.log")
}

# SQLite's single-file form is made from its source tree on the build machine (its generator
# is a Tcl script), once, then compiled for ARCH.
tw_build_sqlite3() {
  local srcdir=$1 arch=$2 prefix=$3 work=$4 src=$5
  local amalgamation="$src/sqlite3-amalgamation"
  if [ ! -f "$amalgamation/sqlite3.c" ] || [ "$srcdir/.tw-version" -nt "$amalgamation/sqlite3.c" ]; then
    rm -rf "$amalgamation"
    mkdir -p "$amalgamation"
    (cd "$amalgamation" && "$srcdir/configure" --disable-tcl >"$work/sqlite3-generate.log" &&
      make sqlite3.c >>"$work/sqlite3-generate.log")
  fi
  mkdir -p "$prefix/lib" "$prefix/include"
  # shellcheck disable=SC2046
  "$arch-w64-mingw32-gcc-posix" -O2 $(tw_arch_cflags "$arch") -DSQLITE_THREADSAFE=1 \
    -DSQLITE_OMIT_LOAD_EXTENSION -c "$amalgamation/sqlite3.c" -o "$work/sqlite3.o" \
    >"$work/sqlite3.log" 2>&1
  "$arch-w64-mingw32-ar" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$amalgamation/sqlite3.h" "$prefix/include/"
}

# Compiler flags the toolchain file gives every compilation for ARCH (for builds that do
# not use it): 32-bit code keeps floating point in SSE2 registers as 64-bit code does.
tw_arch_cflags() {
  [ "$1" = i686 ] && echo "-msse2 -mfpmath=sse"
  return 0
}

tw_windows_deps() {
  local arch=$1 root=$2
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  TW_JOBS=${TW_JOBS:-$(nproc 2>/dev/null || echo 2)}
  mkdir -p "$root"
  root=$(cd "$root" && pwd)
  local jpeg_version lcms_version sqlite_version
  jpeg_version=$(tw_source_version libjpeg62-turbo-dev)
  lcms_version=$(tw_source_version liblcms2-dev)
  sqlite_version=$(tw_source_version libsqlite3-dev)
  local prefix="$root/deps/$arch"
  local wanted="libjpeg-turbo $jpeg_version lcms2 $lcms_version sqlite3 $sqlite_version"
  wanted="$wanted $(tw_arch_cflags "$arch")"
  if [ -f "$prefix/.tw-versions" ] && [ "$(cat "$prefix/.tw-versions")" = "$wanted" ]; then
    echo "== $arch dependencies: reused ($wanted)"
    return 0
  fi
  echo "== $arch dependencies: building $wanted"
  local started=$SECONDS
  local jpeg_src lcms_src sqlite_src
  jpeg_src=$(tw_fetch_source libjpeg-turbo "$jpeg_version" "$root/deps/src")
  lcms_src=$(tw_fetch_source lcms2 "$lcms_version" "$root/deps/src")
  sqlite_src=$(tw_fetch_source sqlite3 "$sqlite_version" "$root/deps/src")
  local work="$root/deps/build-$arch"
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work"
  tw_build_libjpeg_turbo "$jpeg_src" "$arch" "$prefix" "$work" \
    "$here/cmake/toolchains/mingw-$arch.cmake"
  tw_build_lcms2 "$lcms_src" "$arch" "$prefix" "$work"
  tw_build_sqlite3 "$sqlite_src" "$arch" "$prefix" "$work" "$root/deps/src"
  echo "$wanted" >"$prefix/.tw-versions"
  echo "== $arch dependencies: built in $((SECONDS - started)) s"
}

# Configures the Windows build of ARCH in ROOT/ARCH (dependencies from tw_windows_deps).
# Release without debug information: the build is quicker and the files are what ships.
#   tw_windows_configure ARCH ROOT [CMAKE-ARGUMENT...]
tw_windows_configure() {
  local arch=$1 root=$2
  shift 2
  local here launcher=()
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$here" -B "$root/$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-$arch.cmake" \
    -DTW_WINDOWS_DEPS="$(cd "$root" && pwd)/deps/$arch" -DCMAKE_BUILD_TYPE=Release -DTINTWELL_TESTS=ON \
    "${launcher[@]}" "$@" >/dev/null
}

# Wine for the Windows tests, in a prefix of its own inside ROOT (a 32-bit one for i686:
# a 64-bit prefix made before wine32 was installed cannot run 32-bit programs). Two traps:
# Wine's services hold on to CTest's output pipe unless wineserver and one program have
# started before it, and a Wine that cannot start a program exits 0 without a word (so
# every test must print what CTest expects).
#   tw_wine_start ROOT ARCH
tw_wine_start() {
  local root=$1 arch=$2
  export WINEPREFIX WINEARCH
  if [ "$arch" = i686 ]; then
    WINEPREFIX="$(cd "$root" && pwd)/wineprefix32" WINEARCH=win32
  else
    WINEPREFIX="$(cd "$root" && pwd)/wineprefix" WINEARCH=win64
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export PATH="/usr/lib/wine:$PATH"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  if [ "$arch" = i686 ]; then
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  else
    wine64 cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi
}

tw_wine_stop() {
  wineserver -k 2>/dev/null || true
}

# Whether 32-bit Wine is there, installing it (with the i386 architecture) as root when it
# can be had; prints why not otherwise.
tw_wine32_available() {
  if dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "wine32 is not installed (as root: dpkg --add-architecture i386, apt-get install wine32)"
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq || { echo "apt-get update failed for i386"; return 1; }
  fi
  apt-get install -y -qq --no-install-recommends wine32:i386 >&2 ||
    { echo "wine32 does not install on this machine"; return 1; }
}
