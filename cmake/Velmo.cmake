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
