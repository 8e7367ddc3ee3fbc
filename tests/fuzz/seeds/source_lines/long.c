	int v0;	/* tab */
line 1
line 2
line 3
line 4
line 5
line 6
	int v7;	/* tab */
line 8
line 9
line 10
line 11
line 12
line 13
	int v14;	/* tab */
line 15
line 16
line 17
line 18
line 19
line 20
	int v21;	/* tab */
line 22
line 23
line 24
line 25
line 26
line 27
	int v28;	/* tab */
line 29
line 30
line 31
line 32
line 33
line 34
	int v35;	/* tab */
line 36
line 37
line 38
line 39
line 40
line 41
	int v42;	/* tab */
line 43
line 44
line 45
line 46
line 47
line 48
	int v49;	/* tab */
line 50
line 51
line 52
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
line 54
line 55
	int v56;	/* tab */
line 57
line 58
line 59
line 60
line 61
line 62
	int v63;	/* tab */
line 64
line 65
line 66
line 67
line 68
line 69
	int v70;	/* tab */
line 71
line 72
line 73
line 74
line 75
line 76
	int v77;	/* tab */
line 78
line 79
line 80
line 81
line 82
line 83
	int v84;	/* tab */
line 85
line 86
line 87
line 88
line 89
line 90
	int v91;	/* tab */
line 92
line 93
line 94
line 95
line 96
line 97
	int v98;	/* tab */
line 99
line 100
line 101
line 102
line 103
line 104
	int v105;	/* tab */
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
line 107
line 108
line 109
line 110
line 111
	int v112;	/* tab */
line 113
line 114
line 115
line 116
line 117
line 118
	int v119;	/* tab */
line 120
line 121
line 122
line 123
line 124
line 125
	int v126;	/* tab */
line 127
line 128
line 129
line 130
line 131
line 132
	int v133;	/* tab */
line 134
line 135
line 136
line 137
line 138
line 139
	int v140;	/* tab */
line 141
line 142
line 143
line 144
line 145
line 146
	int v147;	/* tab */
line 148
line 149
line 150
line 151
line 152
line 153
	int v154;	/* tab */
line 155
line 156
line 157
line 158
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
line 160
	int v161;	/* tab */
line 162
line 163
line 164
line 165
line 166
line 167
	int v168;	/* tab */
line 169
line 170
line 171
line 172
line 173
line 174
	int v175;	/* tab */
line 176
line 177
line 178
line 179
line 180
line 181
	int v182;	/* tab */
line 183
line 184
line 185
line 186
line 187
line 188
	int v189;	/* tab */
line 190
line 191
line 192
line 193
line 194
line 195
	int v196;	/* tab */
line 197
line 198
line 199
line 200
line 201
line 202
	int v203;	/* tab */
line 204
line 205
line 206
line 207
line 208
line 209
	int v210;	/* tab */
line 211
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
line 213
line 214
line 215
line 216
	int v217;	/* tab */
line 218
line 219
line 220
line 221
line 222
line 223
	int v224;	/* tab */
line 225
line 226
line 227
line 228
line 229
