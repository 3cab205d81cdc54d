// Reads and writes save files with the standard binary formatter:
//   Interop.exe copy IN OUT    load IN (it must be a GameData) and save it again as OUT
//   Interop.exe make OUT       save a graph built here
//   Interop.exe bench IN N     load and save IN N times; prints nanoseconds per load and save
using System;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

public static class Interop {
    static GameData Load(byte[] bytes) {
        using (var s = new MemoryStream(bytes)) {
            object o = new BinaryFormatter().Deserialize(s);
            var data = o as GameData;
            if (data == null) throw new Exception("root is " + o.GetType());
            return data;
        }
    }

    static byte[] Save(GameData data) {
        using (var s = new MemoryStream()) {
            new BinaryFormatter().Serialize(s, data);
            return s.ToArray();
        }
    }

    static GameData Make() {
        var d = new GameData();
        d.gameConfig.adInterOpenUnitId = "unit/\u00e9t\u00e9";
        d.gameConfig.adShowFromLevel = -4;
        d.gameConfig.timePlayToShowAd = 45.5f;
        d.gameConfig.FTUE_Level = "level_7";
        d.gameConfig.adUseBackup = true;
        d.userData.countryCode = "vn";
        d.userData.isNew = true;
        d.userData.totalSoftCurrency = -250;
        d.userData.versionInstall = 42;
        d.userData.session = 9;
        d.userData.totalPlay = 1L << 40;
        d.userData.adRewarded = 3;
        d.userData.abTesting = "C";
        d.userData.user_id = "device-0001";
        d.userData.levelPoint = 0.3f;
        d.userData.winStreak = 3;
        d.userData.levelData.level = 4;
        d.userData.levelData.process = 250.5f;
        for (int s = 0; s < 2; ++s) {
            var stage = new StageData { id = "stage_" + (s + 1), isUnlocked = true, count = s };
            for (int l = 0; l < 5; ++l)
                stage.saveLevels.Add(new StageLevelData {
                    id = "level_" + (s * 5 + l + 1), currentRank = l % 3, bestRecord = l * 1.25f,
                    totalPlay = l, isOwnerBy = CurrencyType.Ad });
            d.stageDatas.Add(stage);
        }
        var car = new VehicleData { id = "pickup", star = 4, isOwner = true, unlock = CurrencyType.VIP };
        foreach (var stat in new[] { "top_speed", "acceleration", "handling", "nitro" })
            car.upgrade.Add(new UpgradeItem { id = stat, name = stat, maxLevel = 3, currentLevel = 1 });
        car.current = car.upgrade[2];
        car.specialList.Add(new SpecialItem { id = "wheel", prefabName = "wheel_07" });
        car.specialList.Add(new SpecialItem { id = "paint" });
        d.vehicleDatas.Add(car);
        d.vehicleDatas.Add(new VehicleData { id = "truck" });
        for (int i = 0; i < 300; ++i)
            d.wheelDatas.Add(i % 50 == 7 ? null : new ItemData { id = "wheel_" + (i % 20), count = i,
                timeTrialTicks = 638000000000000000L + i });
        d.paintDatas.Add(car);
        return d;
    }

    public static int Main(string[] args) {
        try {
            switch (args[0]) {
                case "copy":
                    File.WriteAllBytes(args[2], Save(Load(File.ReadAllBytes(args[1]))));
                    return 0;
                case "make":
                    File.WriteAllBytes(args[1], Save(Make()));
                    return 0;
                case "bench": {
                    byte[] bytes = File.ReadAllBytes(args[1]);
                    int n = int.Parse(args[2]);
                    for (int i = 0; i < n / 4 + 1; ++i) Save(Load(bytes));
                    var watch = Stopwatch.StartNew();
                    for (int i = 0; i < n; ++i) Save(Load(bytes));
                    watch.Stop();
                    Console.WriteLine((watch.Elapsed.TotalMilliseconds * 1e6 / n).ToString("F0"));
                    return 0;
                }
            }
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
        Console.Error.WriteLine("unknown command");
        return 2;
    }
}
