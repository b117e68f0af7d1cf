# Lays out an installation folder below DEST. Only what is missing is made: an administrator's
# passwords, rules and settings survive every rebuild and reinstall.
if(NOT DEST)
    message(FATAL_ERROR "DEST is not set")
endif()

# Makes the file when it is missing, with PERMISSIONS when they are given (POSIX only). A file
# that exists is the administrator's: neither its bytes nor its mode are touched.
function(orvane_seed relative content)
    cmake_parse_arguments(PARSE_ARGV 2 seed "" "" "PERMISSIONS")
    if(EXISTS "${DEST}/${relative}")
        return()
    endif()
    file(WRITE "${DEST}/${relative}" "${content}")
    if(seed_PERMISSIONS AND NOT WIN32)
        file(CHMOD "${DEST}/${relative}" PERMISSIONS ${seed_PERMISSIONS})
    endif()
endfunction()

file(MAKE_DIRECTORY "${DEST}/conf" "${DEST}/backupsys/svnroot")
# Passwords are stored in the clear: only their owner may read them.
orvane_seed(conf/passwd "[users]\r\n" PERMISSIONS OWNER_READ OWNER_WRITE)
orvane_seed(conf/authz "")
# The repositories' copy of these settings is read from backupsys/svnroot/NAME/conf/, so the
# shared files are four folders up.
orvane_seed(conf/svnserve.conf
    "[general]\r\nanon-access = none\r\nauth-access = write\r\npassword-db = ../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\nrealm = Orvane\r\n")
