/*
 * Checks the table of models behind the simulated receivers: names, device codes, feature bits and
 * the family a model belongs to. Lookups go through KTabSimModel::byName(), and the receiver
 * constructors refuse a model of the wrong family. No receiver is started here, so these tests use
 * no network traffic.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "KTabSimModel.h"
#include "SimTestConfig.h"
#include "SimulatedK41TabReceiver.h"
#include "SimulatedK62Receiver.h"

TEST(SimModelTest, KnowsEveryKTabModelOnce) {
    const auto& models = KTabSimModel::all();
    ASSERT_EQ(models.size(), 18u);
    std::set<std::string> names;
    int k62 = 0;
    for (const KTabSimModel& model : models) {
        names.insert(model.name);
        // The comparison adds 1 for a K62 model and 0 otherwise, giving 10 of the 18.
        k62 += model.family == KTabFamily::K62;
    }
    // A set drops duplicates, so 18 names from 18 models means that none is repeated.
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(k62, 10);
}

TEST(SimModelTest, CodesAndTables) {
    // A row names features the model must have and features it must not have. Features in neither
    // mask are left unchecked.
    struct Row {
        const char* name;
        uint8_t code;
        unsigned has;
        unsigned lacks;
    };
    const Row rows[] = {
        {"K62", 112, FEATURE_RESET | FEATURE_IP_REMAP, FEATURE_CAM | FEATURE_DESTINATIONS_AND_PAT},
        {"K62M20", 115, FEATURE_CAM | FEATURE_DESTINATIONS_AND_PAT | FEATURE_FORWARD_ALL, FEATURE_FIXED_KEYS},
        {"K62M25", 117, FEATURE_FIXED_KEYS | FEATURE_IP_REMAP, FEATURE_CAM},
        {"K62M28", 119, FEATURE_NETWORK_CODE_DOWNLOAD, FEATURE_FPGA_VERSION | FEATURE_IP_REMAP},
        {"K62M21", 120, FEATURE_CIPHER_KEY, FEATURE_RESET | FEATURE_CIPHER_VERSION},
        {"K62M22", 121, FEATURE_CIPHER_KEY | FEATURE_CIPHER_VERSION, FEATURE_RESET},
        {"K62M23", 122, FEATURE_KEY_SERVER, FEATURE_RESET | FEATURE_CIPHER_KEY},
        {"K41M13", 102, FEATURE_CAM | FEATURE_FORWARD_ALL, FEATURE_IP_REMAP},
        {"K41M16", 108, FEATURE_RF_FIRMWARE_VERSION | FEATURE_IP_REMAP, FEATURE_FPGA_VERSION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KTabSimModel model = KTabSimModel::byName(row.name);
        EXPECT_EQ(model.deviceCode, row.code);
        // All bits of the mask must be present, not just one of them; the line after it requires
        // that none of the other mask is.
        EXPECT_EQ(model.features & row.has, row.has);
        EXPECT_EQ(model.features & row.lacks, 0u);
    }
}

TEST(SimModelTest, K41M10IsToldApartByItsDspNibble) {
    EXPECT_EQ(KTabSimModel::byName("K41M10").deviceCode, 105);
    EXPECT_EQ(KTabSimModel::byName("K41M12").deviceCode, 105);
    // Both models report device code 105, so the code alone cannot separate them. The high nibble
    // of the DSP firmware byte does: 0x50 marks the K41M10.
    EXPECT_EQ(KTabSimModel::byName("K41M10").dspFirmware & 0xF0, 0x50);
    EXPECT_NE(KTabSimModel::byName("K41M12").dspFirmware & 0xF0, 0x50);
}

TEST(SimModelTest, RefusesUnknownModelsAndTheWrongFamily) {
    EXPECT_THROW(KTabSimModel::byName("K99"), std::invalid_argument);
    // Thrown by the constructor, so a wrong config fails before start() is reached.
    EXPECT_THROW(SimulatedK62Receiver(testConfig("K41M16")), std::invalid_argument);
    EXPECT_THROW(SimulatedK41TabReceiver(testConfig("K62")), std::invalid_argument);
}

TEST(SimModelTest, FamiliesHaveTheirOwnIPRemapPort) {
    // The port is fixed by the family and known before start().
    EXPECT_EQ(SimulatedK62Receiver(testConfig("K62")).ipRemapPort(), 39316);
    EXPECT_EQ(SimulatedK41TabReceiver(testConfig("K41M16")).ipRemapPort(), 39318);
}
