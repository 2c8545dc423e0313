# What an install puts in place: the thirteen programs in bin/ and their
# manual pages in share/man/man1/, nothing else (no library, header or test).
include(GNUInstallDirs)

set(EXERCICES_PROGRAMS
  repartition1 repartition2
  interclassement3 interclassement2
  motif2
  produits1 produits2
  plusGrand1 plusGrand2
  monnaie1 monnaie2
  doublement1
  accueil2)
install(TARGETS ${EXERCICES_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pages, one per exercise, are written in UTF-8 beside the programs they
# describe and installed compressed, as man expects them. A page is named after
# the first program of its exercise; the second program of the exercise gets a
# link to it, so that man finds the page under either name.
set(EXERCICES_PAGES
  repartition/repartition1.1
  interclassement/interclassement3.1
  motif/motif2.1
  produits/produits1.1
  plusGrand/plusGrand1.1
  monnaie/monnaie1.1
  doublement/doublement1.1
  accueil/accueil2.1)
set(EXERCICES_PAGE_LINKS
  repartition2.1:repartition1.1
  interclassement2.1:interclassement3.1
  produits2.1:produits1.1
  plusGrand2.1:plusGrand1.1
  monnaie2.1:monnaie1.1)

set(man_dir ${CMAKE_BINARY_DIR}/man/man1)
set(compressed_pages)
foreach(page IN LISTS EXERCICES_PAGES)
  get_filename_component(name ${page} NAME)
  # -n leaves the name and time out of the archive, so a rebuild gives the same bytes.
  add_custom_command(
    OUTPUT ${man_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${page} > ${man_dir}/${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${page}
    VERBATIM)
  list(APPEND compressed_pages ${man_dir}/${name}.gz)
endforeach()
foreach(link IN LISTS EXERCICES_PAGE_LINKS)
  string(REPLACE ":" ";" link ${link})
  list(GET link 0 name)
  list(GET link 1 target)
  add_custom_command(
    OUTPUT ${man_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${target}.gz ${man_dir}/${name}.gz
    DEPENDS ${man_dir}/${target}.gz
    VERBATIM)
  list(APPEND compressed_pages ${man_dir}/${name}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(EXERCICES_TESTS)
  # Runs each example of the pages and compares it with what the programs print.
  add_program_tests(testing/manpage_test.cc PROGRAMS ${EXERCICES_PROGRAMS})

  # Installs this build into a temporary prefix and runs the installed programs.
  add_test(NAME install COMMAND bash ${PROJECT_SOURCE_DIR}/testing/install_test.sh ${CMAKE_BINARY_DIR}
           ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
