# One "v", letters of both cases.
mode 0 5 0:0xC
10 10
15 20
20 30
25 40
30 30
35 20
40 10
-1 0
