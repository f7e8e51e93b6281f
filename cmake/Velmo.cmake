# Collects the sources of a folder tree. New files join the build without editing CMake.
function(velmo_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h)
  list(FILTER found EXCLUDE REGEX "/helpers/")
  set(${out} ${found} PARENT_SCOPE)
endfunction()
