// Registry key texts: the string table holds them (entries 128 to 132) and
// the code that needs them before any window exists uses the same macros.
#pragma once

#define TW_PRODUCT_NAME "Tarnwick"
#define TW_REG_APP_KEY "Software\\Oskel\\Tarnwick"
#define TW_REG_CONFIG_SUBKEY "Config"
#define TW_REG_CODEC_KEY "Software\\Oskel\\Pixlode"
#define TW_REG_MAKER_KEY "Software\\Oskel"
