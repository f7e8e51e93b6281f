# Collects the sources of a folder tree. New files join the build without editing CMake.
function(velmo_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h)
  list(FILTER found EXCLUDE REGEX "/helpers/")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A new header with Q_OBJECT joins the build through the glob check, but moc's bookkeeping can miss it on an
# incremental build. When a target's file list changes, drop its autogen timestamp so that moc runs again.
function(velmo_refresh_autogen target)
  get_target_property(sources ${target} SOURCES)
  string(MD5 digest "${sources}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources.md5)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${stamp} ${digest})
  endif()
endfunction()

# Qt's and the standard library's headers are most of a translation unit's compile time here: each large target
# compiles the ones its sources share once. Left out of the fuzz build, whose clang takes a stand-in header first.
option(VELMO_PRECOMPILE_HEADERS "Precompile the shared Qt and standard headers of the large targets" ON)
function(velmo_precompile_headers target)
  if(NOT VELMO_PRECOMPILE_HEADERS OR VELMO_FUZZ)
    return()
  endif()
  set(headers <algorithm> <functional> <memory> <optional> <vector> <QByteArray> <QDateTime> <QDir> <QFile>
      <QFileInfo> <QHash> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList> <QUrl> <QVariant> <QVariantMap>)
  # The two lowest platform libraries have no widgets, the lowest no pictures either.
  if(NOT target STREQUAL "PlatformFoundation")
    list(APPEND headers <QColor> <QImage> <QPainter> <QPointF> <QRectF> <QSizeF>)
  endif()
  if(NOT target MATCHES "^Platform(Foundation|Desktop)$")
    list(APPEND headers <QWidget>)
  endif()
  if(target MATCHES "Tests$")
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
