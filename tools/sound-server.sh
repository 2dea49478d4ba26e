# Sourced by tools/test: makes sure a sound server is reachable for the tests.
# When none is, starts a private PulseAudio with a null sink and stops it by its PID on exit.

parlevo_sound_server_reachable() {
    # Asks without starting a server: the client library would otherwise spawn a user daemon
    # that nobody stops.
    local config
    config=$(mktemp)
    echo "autospawn = no" >"$config"
    PULSE_CLIENTCONFIG="$config" timeout 5 pactl info >/dev/null 2>&1
    local reachable=$?
    rm -f "$config"
    return $reachable
}

parlevo_start_private_sound_server() {
    PARLEVO_PULSE_DIR=$(mktemp -d /tmp/parlevo-pulse.XXXXXX)
    local dir=$PARLEVO_PULSE_DIR
    export XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir"
    export PULSE_SERVER="unix:$dir/native"
    HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --log-target=file:"$dir/log" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        --load="module-null-sink sink_name=parlevo_null rate=48000" &
    PARLEVO_PULSE_PID=$!
    trap 'kill "$PARLEVO_PULSE_PID" 2>/dev/null; wait "$PARLEVO_PULSE_PID" 2>/dev/null; rm -rf "$PARLEVO_PULSE_DIR"' EXIT
    for _ in $(seq 50); do
        parlevo_sound_server_reachable && break
        sleep 0.1
    done
    if ! parlevo_sound_server_reachable; then
        echo "Could not start a private PulseAudio server:" >&2
        cat "$dir/log" >&2
        return 1
    fi
    pactl set-default-sink parlevo_null
    echo "Started a private PulseAudio (PID $PARLEVO_PULSE_PID) with a null sink at $PULSE_SERVER"
}

parlevo_sound_server_reachable || parlevo_start_private_sound_server
