# Installs the Debian packages named in its arguments that are not installed yet.
# Sourced by run.sh and test.sh; needs root when something is missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        # The IRC servers among the test packages are started by the tests themselves, on
        # 127.0.0.1 with their own settings: installing them must not start them as services.
        local deny_services=""
        if [ ! -e /usr/sbin/policy-rc.d ]; then
            printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
            chmod 755 /usr/sbin/policy-rc.d
            deny_services=1
        fi
        local status=0
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
            status=$?
        if [ -n "$deny_services" ]; then
            rm -f /usr/sbin/policy-rc.d
        fi
        return "$status"
    fi
}

# scdoc turns the manual pages' sources in docs/man into the pages the package installs.
# libhunspell-dev and its dictionaries tell the words of English and German from typos.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev scdoc
                pkg-config libhunspell-dev hunspell-en-us hunspell-de-de)
# dpkg-dev lets the package build find the libraries the programs need; the validators check the
# menu entry and the software-centre description the package installs, lintian the package
# itself, and man-db renders its manual pages.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev ngircd inspircd clang libclang-rt-14-dev
               dpkg-dev desktop-file-utils appstream lintian man-db)
