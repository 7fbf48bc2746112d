# What the tree itself says about its release and its date; included when
# configuring (to check the manual's title line) and by cpack (for the dates
# in the package), so that both read the same sources in the same way.

# lsnet_changelog_releases(<versions> <dates> <changelog>): the releases of
# CHANGELOG.md, newest first, as two lists of one entry per heading of the
# form "## 0.2.1 — 2026-12-21". A heading without a version and a date
# ("## Unreleased") is no release and is left out.
function(lsnet_changelog_releases versions_var dates_var changelog)
  set(versions)
  set(dates)
  file(STRINGS "${changelog}" headings REGEX "^## " ENCODING UTF-8)
  foreach(heading IN LISTS headings)
    if(heading MATCHES "^## ([0-9][0-9.]*) — ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
      list(APPEND versions "${CMAKE_MATCH_1}")
      list(APPEND dates "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${versions_var} "${versions}" PARENT_SCOPE)
  set(${dates_var} "${dates}" PARENT_SCOPE)
endfunction()

# Midnight UTC of a YYYY-MM-DD date, in seconds since the epoch, without a
# call to date(1): the days are counted by the civil calendar's 400-year
# cycle, with March as the first month so that a leap day ends its year.
function(lsnet_epoch_of_date var date)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" unused "${date}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${m} + 2) / 5 + ${d} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR seconds "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
  set(${var} "${seconds}" PARENT_SCOPE)
endfunction()

# lsnet_source_date_epoch(<var> <source_dir>): the time that the source tree
# stands for, to date everything in a package built from it. Taken from
#   1. cmake/source-date, where `git archive` writes the commit's time
#      (export-subst in .gitattributes): an exported tree has no .git, and
#      one unpacked inside some other work tree must not take that tree's
#      last commit;
#   2. the last commit, when <source_dir> is the top of a git work tree;
#   3. midnight UTC of the newest release in CHANGELOG.md, for a tree that
#      is neither (a copy, or cpack's own source tarball);
# and "" when none of them gives one.
function(lsnet_source_date_epoch var source_dir)
  file(READ "${source_dir}/cmake/source-date" stamp)
  string(STRIP "${stamp}" stamp)
  if(stamp MATCHES "^[0-9]+$")
    set(${var} "${stamp}" PARENT_SCOPE)
    return()
  endif()

  execute_process(COMMAND git -C "${source_dir}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${source_dir}" source_real)
    file(REAL_PATH "${top}" top_real)
    if(top_real STREQUAL source_real)
      execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(${var} "${commit_time}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()

  lsnet_changelog_releases(versions dates "${source_dir}/CHANGELOG.md")
  if(dates)
    list(GET dates 0 newest)
    lsnet_epoch_of_date(seconds "${newest}")
    set(${var} "${seconds}" PARENT_SCOPE)
    return()
  endif()
  set(${var} "" PARENT_SCOPE)
endfunction()
