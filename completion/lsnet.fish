# fish completion for lsnet: option names after a dash, link names after
# -iface. Link names come from /sys/class/net, which anyone may read, so
# completing works before the command is run as root.
#
# fish's own option table would offer options where lsnet takes none (as
# the value of -iface, after the first bare word), so the words are walked
# here the way the command reads them.

function __lsnet_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct)
    set -e words[1]
    # -iface takes the next word as its value whatever it looks like, and
    # the options end at "--", a lone "-" or the first bare word.
    set -l value 0
    while set -q words[1]
        switch $words[1]
            case -iface --iface
                if not set -q words[2]
                    set value 1
                    break
                end
                set -e words[1..2]
            case - --
                return
            case '-?*'
                set -e words[1]
            case '*'
                return
        end
    end

    set -l prefix
    if test $value = 0
        if string match -qr -- '^--?iface=' $current
            set prefix (string replace -r -- '=.*' '=' $current)
        else if string match -q -- '-*' $current
            printf '%s\tprint the usage\n' -h -help --h --help
            printf '%s\treport only this link\n' -iface --iface
            return
        else
            return
        end
    end
    for path in /sys/class/net/*
        printf '%s%s\tlink\n' $prefix (string replace -r '.*/' '' -- $path)
    end
end

# The command reads no operands, so no file names either.
complete -c lsnet -f -a '(__lsnet_complete)'
