mode 0 5 0:0xC
10 ten
