# `make package`: a .deb named sonoglyph_<version>_<arch>.deb, its library
# dependencies read from the installed programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonoglyph)
set(CPACK_PACKAGE_VENDOR Sonoglyph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stamps an audible watermark onto lists of audio files")
set(CPACK_PACKAGE_DESCRIPTION
    "Sonoglyph lays an audible watermark, a spoken or musical tag that is itself an
audio file, over whole lists of WAV, AIFF, MP3 and Ogg Vorbis files, at a first
insertion and a repeat interval, with its volume and pan, and writes each result
in the chosen format. It comes as a desktop program (sonoglyph) and as a
command-line program for servers and scripts (sonoglyph-cli).")
set(CPACK_PACKAGE_CONTACT "Sonoglyph <packages@sonoglyph.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://sonoglyph.example/)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fixed layout was measured in Liberation Sans; it falls back to another sans.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
