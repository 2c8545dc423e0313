# The Debian package built by cpack (make package): what an install puts in
# place, under /usr, with the copyright and changelog files Debian asks of
# every package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME exercices-algorithmique)
set(CPACK_DEBIAN_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(EXERCICES_MAINTAINER "Exercices d'algorithmique <exercices-algorithmique@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${EXERCICES_MAINTAINER})

# The synopsis line is in English, as Debian's tools expect it; the long
# description says the same in English, then in French.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "worked examples of an introductory algorithms course")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Thirteen small console programs, each the worked solution of a classic
exercise: francs to euros, tasks on identical machines by McNaughton's rule,
a multiplication table, the greatest of random integers, the powers of two,
the merge of two sorted files, a brute-force pattern search, a greeting
with the date and time. The programs print French texts as ISO 8859-1
bytes; their manual pages are in French.

Treize petits programmes en console, chacun le corrigé d'un exercice
classique d'un cours d'initiation à l'algorithmique : francs en euros,
tâches réparties sur des machines identiques par la règle de McNaughton,
table de multiplication, plus grand de nombres tirés au hasard, puissances
de deux, interclassement de deux fichiers triés, recherche d'un motif,
accueil avec la date et l'heure. Les programmes écrivent en ISO 8859-1 ;
leurs pages de manuel sont en français.")

# The programs need the C and C++ run-time libraries: dpkg-shlibdeps (package
# dpkg-dev) finds the packages and their least versions from the programs
# themselves.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(WARNING "dpkg-shlibdeps (package dpkg-dev) is missing: make package needs it for the package's Depends")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# At a UTF-8 terminal the dialogue programs are run through luit, which
# converts their ISO 8859-1 both ways (the pages' NOTES say how). luit is a
# package of its own; x11-utils before 7.7+6 (Debian 12) ships it too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "luit | x11-utils (<< 7.7+6)")

# Files that belong to the package alone: a plain install (make install) does
# not put them under its prefix.
set(doc_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${doc_dir}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nf ${doc_dir}/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_dir}/copyright COPYONLY)
set(package_files "${doc_dir}/copyright;${doc_dir}/changelog.Debian.gz")
set(package_overrides ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
configure_file(${PROJECT_SOURCE_DIR}/packaging/package_files.cmake.in ${doc_dir}/package_files.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${doc_dir}/package_files.cmake)

include(CPack)
