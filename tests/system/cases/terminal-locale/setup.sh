# veth0's name is "v", U+00DB and "2J": valid UTF-8 whose second byte, 0x9b,
# a terminal that shows a character a byte reads as CSI, so that "2J" would
# clear its screen. Its partner eth0 lives in the namespace named "n", U+00DB.
ip netns add $'n\xc3\x9b'
ip link add $'v\xc3\x9b2J' address 02:00:00:00:0b:01 type veth peer name eth0 address 02:00:00:00:0b:02 \
  netns $'n\xc3\x9b'
