// The game library's saved classes, declared as the save file lays them out.
using System;
using System.Collections.Generic;

[Serializable]
public class GameConfig : GameConfigBase {
    public string adInterOpenUnitId;
    public string adBannerOpenUnitId;
    protected int _rewardLevel = 10;
    protected int _sugessionOnLoseStreak = 0;
    protected int _vehiclePriceBase = 500;
    protected int _vehicleUnlockType = 1;
    protected float _aiAutoCenterDistance = 50;
    protected bool _controlFxDrift = false;
    protected bool _controlFxSpinOut = false;
    protected float _controlSpeedIdle = 0;
    protected float _aiSpeedScaleDelta = 0.1f;
    protected int _adBoostReward = 1;
    protected bool _adBoostInPlay = true;
    protected bool _isFakePlayer = false;
    protected int _isNeedInternetToPlay = 9999;
    protected bool _isCountDownStart = false;
    protected int _rankCompele = 6;
    public int rankCompele { get { return _rankCompele; } set { _rankCompele = value; } }
}

[Serializable]
public class UserDataBase : PlayerDataBase {
    private bool _isNew = false;
    protected bool _isRemovedAds = false;
    protected bool _isVip = false;
    protected int _totalSoftCurrency = 0;
    private int _totalSoftEarn = 0;
    private int _totalSoftSpend = 0;
    private int _totalHardCurrency = 0;
    private int _totalHardEarn = 0;
    private int _totalHardSpend = 0;
    private int _versionInstall = 0;
    private int _versionCurrent = 0;
    private int _session = 0;
    private long _totalPlay = 0;
    private long _totalTimePlay = 0;
    private long _adInterstitial = 0;
    private long _adRewarded = 0;
    public long _adBanner = 0;
    private string _abTesting;
    public string user_id { get; set; }
    public string advertising_id { get; set; }
    public string appsflyer_id { get; set; }
    public string ironSource_id { get; set; }

    public bool isNew { get { return _isNew; } set { _isNew = value; } }
    public int totalSoftCurrency { get { return _totalSoftCurrency; } set { _totalSoftCurrency = value; } }
    public int versionInstall { get { return _versionInstall; } set { _versionInstall = value; } }
    public int session { get { return _session; } set { _session = value; } }
    public long totalPlay { get { return _totalPlay; } set { _totalPlay = value; } }
    public long adRewarded { get { return _adRewarded; } set { _adRewarded = value; } }
    public string abTesting { get { return _abTesting; } set { _abTesting = value; } }
}

[Serializable]
public class UserData : UserDataBase {
    public int totalWin = 0;
    public int totalComplete = 0;
    protected bool _isFirstTime = true;
    protected float _levelPoint = 0;
    protected float _winPoint = 0.1f;
    protected float _losePoint = -1;
    protected int _winStreak = 0;
    protected int _loseStreak = 0;
    public LevelData levelData = new LevelData { processScale = 2 };
    public float levelPoint { get { return _levelPoint; } set { _levelPoint = value; } }
    public int winStreak { get { return _winStreak; } set { _winStreak = value; } }
}

[Serializable]
public class StageLevelData : ItemData {
    protected int _currentRank = 0;
    public float bestRecord = 0;
    public int totalLose = 0;
    public int totalWin = 0;
    public int totalPlay = 0;
    public int totalComplete = 0;
    public int currentRank { get { return _currentRank; } set { _currentRank = value; } }
}

[Serializable]
public class StageData : ItemData {
    public List<StageLevelData> saveLevels = new List<StageLevelData>();
}

[Serializable]
public class VehicleData : ItemData {
    public int star = 1;
    protected string _rank = "";
    protected UpgradeItem _current;
    protected List<UpgradeItem> _upgradeList;
    protected List<SpecialItem> _specialList;
    public UpgradeItem current { get { return _current; } set { _current = value; } }
    public List<UpgradeItem> upgrade {
        get { if (_upgradeList == null) _upgradeList = new List<UpgradeItem>(); return _upgradeList; }
    }
    public List<SpecialItem> specialList {
        get { if (_specialList == null) _specialList = new List<SpecialItem>(); return _specialList; }
    }
}

[Serializable]
public class GameData {
    public GameConfig gameConfig = new GameConfig();
    public UserData userData = new UserData { name = "YOU" };
    public List<StageData> stageDatas = new List<StageData>();
    public List<VehicleData> vehicleDatas = new List<VehicleData>();
    public List<ItemData> wheelDatas = new List<ItemData>();
    public List<ItemData> paintDatas = new List<ItemData>();
    public List<ItemData> characterDatas = new List<ItemData>();
}
