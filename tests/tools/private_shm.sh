# Sourced first, as `source private_shm.sh "$@"`, by the scripts whose program plays through a
# dummy JACK server of its own. JACK keeps one table of its running servers in /dev/shm with
# eight places for the whole machine, and a server that was killed keeps its place until a server
# of the same name starts; the scripts' servers have names of their own, so on a machine that
# runs these checks often the table fills and no server starts ("Too many servers already
# active"). The script is therefore run again in a mount namespace of its own with an empty
# /dev/shm, gone when the script ends, leaving the machine's table alone. Where namespaces are
# not allowed, it runs as it is.
if [ -z "${VESK_PRIVATE_SHM:-}" ]; then
    export VESK_PRIVATE_SHM=1
    private_shm_mount='mount -t tmpfs -o mode=1777,size=256m vesk-shm /dev/shm && exec bash "$0" "$@"'
    if [ "$(id -u)" = 0 ]; then
        private_shm_unshare=(unshare --mount --propagation private)
    else
        private_shm_unshare=(unshare --map-root-user --mount --propagation private)
    fi
    if "${private_shm_unshare[@]}" sh -c 'mount -t tmpfs -o size=1m vesk-shm /dev/shm' 2> /dev/null; then
        exec "${private_shm_unshare[@]}" sh -c "$private_shm_mount" "$0" "$@"
    fi
    echo "note: /dev/shm is the machine's own (no mount namespace here)" >&2
fi
