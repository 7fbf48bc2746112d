# Link and namespace names with bytes 0x80..0x9F, which a terminal may take
# as C1 controls (0x9B is CSI, like ESC [), beside valid UTF-8 whose
# continuation bytes lie in that range too. In link order:
#   x U+009B 2J         0xC2 0x9B: the C1 control CSI encoded in UTF-8
#   y 0x9B 31m          a raw 0x9B, part of no UTF-8 sequence
#   z 0xE4 0x9B q       a 3-byte sequence cut short: 0x9B is part of none
#   w ESC U+0085        a C0 control, then NEL in UTF-8
#   é€中                valid UTF-8; € is 0xE2 0x82 0xAC
#   ā😀                 valid UTF-8; ā is 0xC4 0x81, 😀 0xF0 0x9F 0x98 0x80
#   veth0, whose partner p U+0085 € lives in the namespace n U+009F 0x85 s
ip link add $'x\xc2\x9b2J' address 02:00:00:00:0c:01 type ifb
ip link add $'y\x9b31m' address 02:00:00:00:0c:02 type ifb
ip link add $'z\xe4\x9bq' address 02:00:00:00:0c:03 type ifb
ip link add $'w\e\xc2\x85' address 02:00:00:00:0c:04 type ifb
ip link add $'\xc3\xa9\xe2\x82\xac\xe4\xb8\xad' address 02:00:00:00:0c:05 type ifb
ip link add $'\xc4\x81\xf0\x9f\x98\x80' address 02:00:00:00:0c:06 type ifb
ip netns add $'n\xc2\x9f\x85s'
ip link add veth0 address 02:00:00:00:0c:07 type veth peer name $'p\xc2\x85\xe2\x82\xac' \
  address 02:00:00:00:0c:08 netns $'n\xc2\x9f\x85s'
