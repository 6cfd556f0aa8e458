# The upstream source of a Debian source package, fetched into the build tree once with apt-get source
# (the deb-src entries scripts/setup adds) and unpacked there; its source never enters the repository.
# debian_source(PACKAGE VAR) sets VAR to the unpacked folder. Only the upstream tarball is needed: the
# build compiles the library's own files and none of Debian's packaging.
function(debian_source package var)
  set(dir ${CMAKE_BINARY_DIR}/_debian/${package})
  file(GLOB tarball ${dir}/*.orig.tar.*)
  if(NOT tarball)
    file(MAKE_DIRECTORY ${dir})
    message(STATUS "Fetching the Debian source package ${package}")
    execute_process(COMMAND apt-get source --download-only ${package}
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    file(GLOB tarball ${dir}/*.orig.tar.*)
    if(NOT tarball)
      message(FATAL_ERROR "apt-get source ${package} gave no upstream tarball (run scripts/setup): ${errors}")
    endif()
  endif()
  list(GET tarball 0 tarball)
  if(NOT EXISTS ${dir}/unpacked)
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}/unpacked)
  endif()
  file(GLOB top LIST_DIRECTORIES true ${dir}/unpacked/*)
  list(GET top 0 top)
  set(${var} ${top} PARENT_SCOPE)
endfunction()
