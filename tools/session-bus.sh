# Sourced by tools/test and tools/sanitize: gives the tests a session bus. When none is
# reachable, parlevo_with_session_bus runs its command under a private one (dbus-run-session),
# which is stopped when the command ends.

parlevo_session_bus_reachable() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
        timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1
}

# parlevo_with_session_bus COMMAND [ARGUMENT...]: runs the command with a session bus; its exit
# status is the command's.
parlevo_with_session_bus() {
    if parlevo_session_bus_reachable; then
        "$@"
    else
        echo "Starting a private session bus for: $1"
        dbus-run-session -- "$@"
    fi
}
