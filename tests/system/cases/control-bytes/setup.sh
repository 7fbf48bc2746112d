ip link add name $'ev\e]0;X\a' address 02:00:00:00:00:20 type ifb
