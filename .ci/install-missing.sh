# shellcheck shell=bash
# Sourced by the CI scripts: install_missing PACKAGE... installs, without prompts and without
# recommended extras, those of the Debian packages that are not installed yet. A package of
# another architecture, such as wine32:i386, brings its architecture into dpkg's list first.
install_missing() {
  local package architecture missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "== Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    for package in "${missing[@]}"; do
      architecture=${package#*:}
      if [ "$architecture" != "$package" ] &&
        [ "$architecture" != "$(dpkg --print-architecture)" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        dpkg --add-architecture "$architecture"
      fi
    done
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
  fi
}
