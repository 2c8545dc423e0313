# What an install puts in place: the thirteen programs in bin/ and their
# manual pages in share/man/man1/, nothing else (no library, header or test).
include(GNUInstallDirs)

get_property(programs GLOBAL PROPERTY EXERCICES_PROGRAMS)
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages, one per exercise, are written in UTF-8 beside the programs they
# describe and installed compressed, as man expects them. A page is named after
# the first program of its exercise (monnaie/monnaie1.1); each other program of
# the exercise gets a link to it, so that man finds the page under either name.
set(man_dir ${CMAKE_BINARY_DIR}/man/man1)
set(pages)
set(compressed_pages)
foreach(program IN LISTS programs)
  program_directory(directory ${program})
  if(EXISTS ${PROJECT_SOURCE_DIR}/${directory}/${program}.1)
    list(APPEND pages ${directory}/${program}.1)
    # -n leaves the name and time out of the archive, so a rebuild gives the same bytes.
    add_custom_command(
      OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${directory}/${program}.1 > ${man_dir}/${program}.1.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/${directory}/${program}.1
      VERBATIM)
  else()
    file(GLOB page RELATIVE ${PROJECT_SOURCE_DIR}/${directory} ${PROJECT_SOURCE_DIR}/${directory}/*.1)
    list(LENGTH page count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${program} has no page of its own, and ${directory}/ not exactly one to link to")
    endif()
    add_custom_command(
      OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${page}.gz ${man_dir}/${program}.1.gz
      DEPENDS ${man_dir}/${page}.gz
      VERBATIM)
  endif()
  list(APPEND compressed_pages ${man_dir}/${program}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(EXERCICES_TESTS)
  # Runs each example of the pages and compares it with what the programs print.
  add_program_tests(testing/manpage_test.cc PROGRAMS ${programs})
  list(JOIN pages " " page_list)
  target_compile_definitions(manpage_test PRIVATE MANUAL_PAGES="${page_list}")

  # Installs this build into a temporary prefix and runs the installed programs.
  add_test(NAME install COMMAND bash ${PROJECT_SOURCE_DIR}/testing/install_test.sh ${CMAKE_BINARY_DIR}
           ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
