#define TMBASE 0xC000
#define TMSIZE long
#define NOT_USED(x) ((x) + 1)
#include "VXOEXTRA.IO"
// VXOV831.IO: V831 評価ボードの内蔵周辺 I/O 定義
//
// タイマ・割り込みコントローラは絶対アドレス(address)、シリアルユニットは
// VXODEBUG.CFG の BASE_PIO からのオフセット(offset)で記述しています。
#if V831

%BOARD : "ボード情報" = {
#if CPUID_0016
    "ボード  : V831 評価ボード (ID 16)" CR
#else
    "ボード  : V831 評価ボード" CR
#endif
    "識別    : " str(0, 8) CR
    "版数    : " strd(0, 4)
};
help = "ボードの識別情報です。",
       "この項目はターゲットを読み書きしません。";

$ONCHIP : "内蔵周辺装置" = {

    $TIMER : "フリーランタイマ" = {
        TMCNT : "タイマカウンタ" = {
            address TMBASE;
            size TMSIZE;
            default 0;
            valid 0xFFFFFFFF, 0xFFFFFFFF;
            read;
            write;
        }, {
            value (0-31) "カウント値" = put:[%08X], get:[H];
            help = "CE が 1 の間、1ミリ秒に 1000 ずつ増えます。",
                   "書き込むとその値から数え直します。";
        };
        help = "32ビットのフリーランカウンタです。",
               "FFFFFFFF から 0 に戻るとき TOV が要求されます。";

        TMCMP : "コンペア" = {
            address 0xC004;
            size long;
            default 0;
            valid 0xFFFFFFFF, 0xFFFFFFFF;
        }, {
            value (0-31) "一致値(10進)" = put:[%10u], get:[D];
            help = "カウンタがこの値になると TCM が要求されます。";
        };

        TMCTL : "タイマ制御" = {
            address 0xC008;
            size byte;
            default 0x01;
            valid 0x01, 0x03;
        }, {
            flag (0) "CE" = title : "カウント許可", 0 : "停止", 1 : "計数";
            help = "1 の間カウンタが進みます。";
            flag : S (1) "CLR" = title : "カウンタクリア", "(書き込み専用)",
                0 : "保持", 1 : "クリア";
            help = "1 を書くとカウンタが 0 になります。",
                   "読み出しは常に 0 です。";
        };
    };
    help = "1MHz で計数する 32ビットタイマです。";

    $INTC : "割り込みコントローラ" = {
        ICPND : "割り込み要求" = {
            address 0xC010;
            size word;
            default 0;
            valid 0x001F, 0x001F;
        }, {
            flag : S (0) "TOV" = 0 : "なし", 1 : "要求";
            help = "タイマのオーバフロー";
            flag : S (1) "TCM" = 0 : "なし", 1 : "要求";
            help = "コンペア一致";
            flag : S (2) "SRX" = 0 : "なし", 1 : "要求";
            help = "シリアル受信";
            flag : S (3) "STX" = 0 : "なし", 1 : "要求";
            help = "シリアル送信完了";
            flag : S (4) "SOV" = 0 : "なし", 1 : "要求";
            help = "シリアル受信オーバラン";
        };
        help = "1 を書いたビットの要求が取り消されます。",
               "要求はプロセッサには通知されません。";

        ICMSK : "割り込みマスク" = {
            address 0xC012;
            size word;
            default 0x001F;
            valid 0x001F, 0x001F;
        }, {
            value (0-4) "マスク" = put:[%02X], get:[H:0-4];
            help = "ビットごとに 1 で禁止、0 で許可です。";
            flag (0) "MTOV" = 0 : "許可", 1 : "禁止";
            flag (1) "MTCM" = 0 : "許可", 1 : "禁止";
            flag (2-3) "MSRX/MSTX" = title : "シリアル受信・送信",
                0 : "許可", 1 : "受信禁止", 2 : "送信禁止", 3 : "禁止";
            flag (4) "MSOV" = 0 : "許可", 1 : "禁止";
        };
    };

    $SIO : "シリアルユニット" = {
        SCTL : "シリアル制御" = {
            offset 0x20;
            size byte;
            default 0;
            valid 0x01, 0x01;
        }, {
            flag (0) "LB" = title : "ループバック", 0 : "通常", 1 : "折り返し";
            help = "1 のとき送信したデータが受信側に戻ります。";
        };

        SSTAT : "シリアル状態" = {
            offset 0x21;
            size byte;
            default 0x01;
            valid 0x07, 0x04;
        }, {
            flag (0) "TRDY" = 0 : "送信中", 1 : "送信可";
            flag (1) "RFULL" = 0 : "空", 1 : "受信あり";
            help = "受信データを読むと 0 になります。";
            flag : S (2) "OVR" = 0 : "なし", 1 : "オーバラン";
            help = "受信データを読む前に次のデータが届きました。",
                   "1 を書くと取り消されます。";
        };

        STXD : "送信データ" = {
            offset 0x22;
            size byte;
            write;
            valid 0x00, 0xFF;
        }, {
            value (0-7) "送信" = put:[%02X], get:[H];
            help = "書き込むと 1 バイトを 1 ミリ秒で送信します。";
        };

        SRXD : "受信データ" = {
            offset 0x23;
            size byte;
            read;
            valid 0xFF : NOPOLL, 0x00;
        }, {
            value (0-7) "受信" = put:[%02X], get:[H];
        };
        help = "読むと RFULL が 0 になるため、自動では読みません。",
               "読み出しコマンドで一度だけ読みます。";

        SDATA : "送受信データ" = {
            offset 0x22, 0xC023;
            size byte;
            valid 0xFF : NOPOLL, 0xFF;
        }, {
            value (0-7) "データ" = put:[%#04x], get:[H];
            help = "書き込みは送信データへ、読み出しは受信データから。";
        };
    };
    help = "BASE_PIO からのオフセット 20 から 23 にあります。";
};
help = "V831 評価ボードの内蔵周辺装置です。";

#endif
