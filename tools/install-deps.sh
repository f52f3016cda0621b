#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs, when some are missing:
#   install-deps.sh run     building and running the program
#   install-deps.sh test    building and the tests (GoogleTest, tmux)
#   install-deps.sh bench   building and the benchmarks (Google Benchmark)
#   install-deps.sh fuzz    building and running the fuzz targets with clang's libFuzzer
set -euo pipefail
# Running needs cairo, the spooler's lp, a monospace font, and libcurl, nlohmann-json and
# libxml2 for the public registers' look-ups; fontconfig, FreeType and zlib write the PDF of a
# report's print without cairo; libxlsxwriter writes the workbooks of the spreadsheet outputs;
# arj packs the data copies; poppler-utils and unzip only let the tests read the PDFs and
# workbooks they write; mold links faster than the default linker (the build takes it when
# installed); rsync is only the document-tree sync's benchmark baseline.
use=${1:-test}
packages=(cmake ninja-build g++ pkg-config libncurses-dev libjpeg62-turbo-dev libcurl4-openssl-dev
          nlohmann-json3-dev libxml2-dev
          libcairo2-dev cups-client fonts-dejavu-core libfontconfig-dev libfreetype-dev zlib1g-dev
          libxlsxwriter-dev arj mold)
case "$use" in
  run) ;;
  test) packages+=(libgtest-dev libgmock-dev tmux poppler-utils unzip) ;;
  bench) packages+=(libbenchmark-dev libsqlite3-dev rsync) ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *) echo "usage: $0 run|test|bench|fuzz" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
