# Lays out an installation folder below DEST. Only what is missing is made: an administrator's
# passwords, rules and settings survive every rebuild and reinstall.
if(NOT DEST)
    message(FATAL_ERROR "DEST is not set")
endif()

function(orvane_seed relative content)
    if(NOT EXISTS "${DEST}/${relative}")
        file(WRITE "${DEST}/${relative}" "${content}")
    endif()
endfunction()

file(MAKE_DIRECTORY "${DEST}/conf" "${DEST}/backupsys/svnroot")
orvane_seed(conf/passwd "[users]\r\n")
orvane_seed(conf/authz "")
# The repositories' copy of these settings is read from backupsys/svnroot/NAME/conf/, so the
# shared files are four folders up.
orvane_seed(conf/svnserve.conf
    "[general]\r\nanon-access = none\r\nauth-access = write\r\npassword-db = ../../../../conf/passwd\r\nauthz-db = ../../../../conf/authz\r\nrealm = Orvane\r\n")
if(NOT WIN32 AND EXISTS "${DEST}/conf/passwd")
    # Passwords are stored in the clear: only their owner may read them.
    file(CHMOD "${DEST}/conf/passwd" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
