# Every library the product, its tests and its tools need, found once at configuration time.
# A missing one stops configuration with the Debian package that provides it, so that no part
# of the build is left out silently (scripts/packages.txt installs all of them).
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
    message(FATAL_ERROR "pkg-config is missing: apt-get install pkg-config")
endif()

# zem_require_pkg(NAME MODULE DEBIAN_PACKAGE): the pkg-config MODULE as target PkgConfig::NAME.
function(zem_require_pkg name module package)
    pkg_check_modules(${name} QUIET IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR "${module} is missing: apt-get install ${package}")
    endif()
endfunction()

# zem_require(PACKAGE_VAR DEBIAN_PACKAGE): fail when find_package did not find PACKAGE_VAR.
function(zem_require found package)
    if(NOT ${found})
        message(FATAL_ERROR "${found} is false: apt-get install ${package}")
    endif()
endfunction()

find_package(Threads REQUIRED)

find_package(SQLite3 3.35.5)
zem_require(SQLite3_FOUND libsqlite3-dev)

find_package(pugixml CONFIG QUIET)
zem_require(pugixml_FOUND libpugixml-dev)

find_package(OpenSSL QUIET COMPONENTS Crypto)
zem_require(OpenSSL_FOUND libssl-dev)

find_package(nlohmann_json CONFIG QUIET)
zem_require(nlohmann_json_FOUND nlohmann-json3-dev)

zem_require_pkg(ZEM_LOG4CPP log4cpp liblog4cpp5-dev)
zem_require_pkg(ZEM_LIBZIP libzip libzip-dev)
zem_require_pkg(ZEM_EXPAT expat libexpat1-dev)
zem_require_pkg(ZEM_PCRE2 libpcre2-8 libpcre2-dev)

find_package(GTest CONFIG QUIET)
zem_require(GTest_FOUND "libgtest-dev libgmock-dev")

if(ZEM_BENCH)
    find_package(benchmark CONFIG QUIET)
    zem_require(benchmark_FOUND libbenchmark-dev)
endif()
