#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, if any is missing.
# With --package, only the tools that build and check the Debian package (tools/package); the
# package's own build needs are its Build-Depends in debian/control.
set -euo pipefail

packages=(
    build-essential cmake pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
    libespeak-ng-dev espeak-ng-data espeak-ng
    libpulse-dev pulseaudio pulseaudio-utils
    libsonic-dev
    libsndfile1-dev libsoxr-dev  # saving speech as WAV, FLAC, Ogg Vorbis, Opus and MP3
    libogg-dev  # chapter marks in Ogg Vorbis and Opus files
    libexttextcat-dev  # which language a paragraph is in
    libicu-dev  # language names in the desktop's language
    wamerican wngerman  # word prediction's starting vocabulary (all word forms, no frequencies)
    debian-handbook  # prediction_bench learns from and types its English and German text
    libpoppler-qt6-dev libquazip1-qt6-dev  # reading PDF, EPUB, DOCX and ODT
    poppler-utils  # document_bench compares with pdftotext
    qt6-l10n-tools qt6-translations-l10n  # lrelease; Qt's own translations
    qt6-tools-dev  # Qt6LinguistTools: qt_add_translations for CMake
    desktop-file-utils appstream
    help2man  # the manual page
    dbus  # dbus-daemon and dbus-run-session: a session bus for the tests
    clang libclang-rt-14-dev  # tools/fuzz: libFuzzer and the sanitizers
    fonts-dejavu-core
    xvfb libxcb1-dev  # startup_bench times start-up under a real X server too
)
if [ "${1:-}" = "--package" ]; then
    packages=(build-essential debhelper dpkg-dev lintian appstream desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
