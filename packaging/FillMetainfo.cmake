# Fills the metainfo template: the site's address and the releases element.
#   cmake -DIN=template -DOUT=file -DRELEASES=releases.xml -DSITE_URL=https://... -P FillMetainfo.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${IN}" text)
file(READ "${RELEASES}" releases)
string(REGEX REPLACE "/+$" "" SITE_URL "${SITE_URL}")
string(REPLACE "@QUILLMERE_SITE_URL@" "${SITE_URL}" text "${text}")
string(REPLACE "@QUILLMERE_RELEASES@" "${releases}" text "${text}")
file(WRITE "${OUT}" "${text}")
