#include "import/entities.h"

#include "import/cp1251.h"

const char kBasicEntities[] = "quot;,\x22,amp;,\x26,lt;,\x3C,gt;,\x3E,trade;,\x99,copy;,\xA9,reg;,\xAE,";

// The ISO names carry their ISO 8859-1 code as the byte, whatever Windows-1251 shows there (Agrave is
// the Cyrillic capital A on screen). The decimal references name the character Windows-1251 has at
// each byte; 0x88 and 0x98 are referred to by the byte value itself.
const char kNamedEntities[] =
    "sbquo;,\x82,bdquo;,\x84,lsquo;,\x91,rsquo;,\x92,ldquo;,\x93,rdquo;,\x94,ndash;,\x96,"
    "mdash;,\x97,nbsp;,\xA0,iexcl;,\xA1,cent;,\xA2,pound;,\xA3,curren;,\xA4,yen;,\xA5,"
    "brvbar;,\xA6,sect;,\xA7,uml;,\xA8,ordf;,\xAA,laquo;,\xAB,not;,\xAC,shy;,\xAD,macr;,\xAF,"
    "deg;,\xB0,plusmn;,\xB1,sup2;,\xB2,sup3;,\xB3,acute;,\xB4,micro;,\xB5,para;,\xB6,"
    "middot;,\xB7,cedil;,\xB8,sup1;,\xB9,ordm;,\xBA,raquo;,\xBB,frac14;,\xBC,frac12;,\xBD,"
    "frac34;,\xBE,iquest;,\xBF,Agrave;,\xC0,Aacute;,\xC1,Acirc;,\xC2,Atilde;,\xC3,Auml;,\xC4,"
    "Aring;,\xC5,AElig;,\xC6,Ccedil;,\xC7,Egrave;,\xC8,Eacute;,\xC9,Ecirc;,\xCA,Euml;,\xCB,"
    "Igrave;,\xCC,Iacute;,\xCD,Icirc;,\xCE,Iuml;,\xCF,ETH;,\xD0,Ntilde;,\xD1,Ograve;,\xD2,"
    "Oacute;,\xD3,Ocirc;,\xD4,Otilde;,\xD5,Ouml;,\xD6,times;,\xD7,Oslash;,\xD8,Ugrave;,\xD9,"
    "Uacute;,\xDA,Ucirc;,\xDB,Uuml;,\xDC,Yacute;,\xDD,THORN;,\xDE,szlig;,\xDF,agrave;,\xE0,"
    "aacute;,\xE1,acirc;,\xE2,atilde;,\xE3,auml;,\xE4,aring;,\xE5,aelig;,\xE6,ccedil;,\xE7,"
    "egrave;,\xE8,eacute;,\xE9,ecirc;,\xEA,euml;,\xEB,igrave;,\xEC,iacute;,\xED,icirc;,\xEE,"
    "iuml;,\xEF,eth;,\xF0,ntilde;,\xF1,ograve;,\xF2,oacute;,\xF3,ocirc;,\xF4,otilde;,\xF5,"
    "ouml;,\xF6,divide;,\xF7,oslash;,\xF8,ugrave;,\xF9,uacute;,\xFA,ucirc;,\xFB,uuml;,\xFC,"
    "yacute;,\xFD,thorn;,\xFE,yuml;,\xFF,#1026;,\x80,#1027;,\x81,#8218;,\x82,#1107;,\x83,"
    "#8222;,\x84,#8230;,\x85,#8224;,\x86,#8225;,\x87,#136;,\x88,#8240;,\x89,#1033;,\x8A,"
    "#8249;,\x8B,#1034;,\x8C,#1036;,\x8D,#1035;,\x8E,#1039;,\x8F,#1106;,\x90,#8216;,\x91,"
    "#8217;,\x92,#8220;,\x93,#8221;,\x94,#8226;,\x95,#8211;,\x96,#8212;,\x97,#152;,\x98,"
    "#8482;,\x99,#1113;,\x9A,#8250;,\x9B,#1114;,\x9C,#1116;,\x9D,#1115;,\x9E,#1119;,\x9F,"
    "#160;,\xA0,#1038;,\xA1,#1118;,\xA2,#1032;,\xA3,#164;,\xA4,#1168;,\xA5,#166;,\xA6,"
    "#167;,\xA7,#1025;,\xA8,#169;,\xA9,#1028;,\xAA,#171;,\xAB,#172;,\xAC,#173;,\xAD,"
    "#174;,\xAE,#1031;,\xAF,#176;,\xB0,#177;,\xB1,#1030;,\xB2,#1110;,\xB3,#1169;,\xB4,"
    "#181;,\xB5,#182;,\xB6,#183;,\xB7,#1105;,\xB8,#8470;,\xB9,#1108;,\xBA,#187;,\xBB,"
    "#1112;,\xBC,#1029;,\xBD,#1109;,\xBE,#1111;,\xBF,#1040;,\xC0,#1041;,\xC1,#1042;,\xC2,"
    "#1043;,\xC3,#1044;,\xC4,#1045;,\xC5,#1046;,\xC6,#1047;,\xC7,#1048;,\xC8,#1049;,\xC9,"
    "#1050;,\xCA,#1051;,\xCB,#1052;,\xCC,#1053;,\xCD,#1054;,\xCE,#1055;,\xCF,#1056;,\xD0,"
    "#1057;,\xD1,#1058;,\xD2,#1059;,\xD3,#1060;,\xD4,#1061;,\xD5,#1062;,\xD6,#1063;,\xD7,"
    "#1064;,\xD8,#1065;,\xD9,#1066;,\xDA,#1067;,\xDB,#1068;,\xDC,#1069;,\xDD,#1070;,\xDE,"
    "#1071;,\xDF,#1072;,\xE0,#1073;,\xE1,#1074;,\xE2,#1075;,\xE3,#1076;,\xE4,#1077;,\xE5,"
    "#1078;,\xE6,#1079;,\xE7,#1080;,\xE8,#1081;,\xE9,#1082;,\xEA,#1083;,\xEB,#1084;,\xEC,"
    "#1085;,\xED,#1086;,\xEE,#1087;,\xEF,#1088;,\xF0,#1089;,\xF1,#1090;,\xF2,#1091;,\xF3,"
    "#1092;,\xF4,#1093;,\xF5,#1094;,\xF6,#1095;,\xF7,#1096;,\xF8,#1097;,\xF9,#1098;,\xFA,"
    "#1099;,\xFB,#1100;,\xFC,#1101;,\xFD,#1102;,\xFE,#1103;,\xFF,";

bool decodeEntity(const char* table, bool ignoreCase, const uint8_t*& at, const uint8_t* end, uint8_t*& write,
                  uint32_t& written) {
    const uint8_t* name = at + 1;
    const auto available = uint32_t(end - name);
    const auto* entry = reinterpret_cast<const uint8_t*>(table);
    while (*entry) {
        // entry: name ';' ',' value ','
        uint32_t i = 0;
        for (;; ++i) {
            uint8_t want = entry[i];
            if (i >= available) break;
            uint8_t got = ignoreCase ? toLower1251(name[i]) : name[i];
            if (got != want) break;
            if (want == ';') {
                *write++ = entry[i + 2];
                at = name + i + 1;
                ++written;
                return true;
            }
        }
        while (entry[i] != ',') ++i;  // to the end of the name
        entry += i + 3;               // past ',' value ','
    }
    return false;
}
