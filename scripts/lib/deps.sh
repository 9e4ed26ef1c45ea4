# Shared by the scripts: makes sure the Debian packages a step needs are installed.
# Usage: tw_require_packages PACKAGE...
# As root it installs what is missing (running `apt-get update` first); otherwise it prints
# the exact command to run and stops.

tw_missing_packages() {
  local missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]:-}"
}

tw_require_packages() {
  local missing
  missing=$(tw_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Please run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing missing Debian packages: $missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing >&2
}

# What building the plugin and its tests needs.
TW_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libjpeg62-turbo-dev zlib1g-dev
  liblcms2-dev libsqlite3-dev libgtest-dev libgmock-dev python3)
