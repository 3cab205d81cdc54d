// The framework library's saved classes, declared as the save file lays them out.
using System;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

[Serializable]
public enum CurrencyType { Level = 0, Ad = 1, Soft = 2, Hard = 3, VIP = 4, Other = 5 }

[Serializable]
public class GameConfigBase {
    public int buildVersion = 999999999;
    public bool FTUE_Play = true;
    protected string _FTUE_Character = "masarati";
    protected bool _FTUE_CharacterSelect = false;
    protected string _FTUE_Level = "";
    protected string _FTUE_LevelVariant = "";
    protected float _timePlayToShowAd = 15;
    protected float _timePlayToShowAdReduce = -5;
    protected float _timeToWaitOpenAd = 3.5f;
    protected float _timePlayToShowOpenAd = 5;
    protected int _adShowFromLevel = 1;
    protected bool _adInterOnComplete = true;
    public int adShowInterFTUE = 1;
    public bool adUseBackup = false;
    public bool adUseBackupRewardInter = false;
    public bool adUseBackupBannerInter = false;
    public bool adUseOpenBackup = false;
    public bool adUseNative = false;
    public bool adUseInPlay = false;
    public bool forceInterToReward = false;
    public bool forceRewardToInter = false;
    public bool forceInterEverywhere = false;
    protected int _reviceCountDown = 5;
    protected int _reviceCountMax = 3;
    protected int _reviceNoThankCountDown = 2;
    protected int _reviceFree = 1;
    protected CurrencyType _reviceType = CurrencyType.Level;

    public float timePlayToShowAd { get { return _timePlayToShowAd; } set { _timePlayToShowAd = value; } }
    public int adShowFromLevel { get { return _adShowFromLevel; } set { _adShowFromLevel = value; } }
    public string FTUE_Level { get { return _FTUE_Level; } set { _FTUE_Level = value; } }
}

[Serializable]
public class PlayerDataBase {
    public string id = "";
    public string name = "";
    public string countryCode = "";
}

[Serializable]
public class LevelData {
    protected float _process = 0;
    protected int _level = 1;
    public int levelMax = 10;
    public int processBase = 1000;
    public int processStep = 0;
    public float processScale = 1;
    public int level { get { return Math.Min(_level, levelMax); } set { _level = value; } }
    public float process { get { return _process; } set { _process = value; } }
}

[Serializable]
public class ItemData {
    public string name;
    public string id;
    public string idThumb;
    public int index = 0;
    public string description;
    public bool isPublish = true;
    public CurrencyType unlock = CurrencyType.Level;
    public int unlockPrice = 1;
    public bool isUnlocked = false;
    public CurrencyType currencyType = CurrencyType.Soft;
    public int price = 1;
    public CurrencyType isOwnerBy = CurrencyType.Soft;
    public int isOwnerPay = 0;
    public bool isOwner = false;
    public bool isSelected = false;
    public int count = -1;
    protected long _timeTrial = 0;
    public long timeTrialTicks { get { return _timeTrial; } set { _timeTrial = value; } }
}

[Serializable]
public class SpecialItem {
    public string id;
    public string prefabName;
}

[Serializable]
public class UpgradeItemSave {
    public string name = "";
    public string id = "";
    protected int _currentLevel = 0;
    public int currentLevel { get { return _currentLevel; } set { _currentLevel = value; } }
}

[Serializable]
public class UpgradeItem : UpgradeItemSave {
    public int maxLevel = 10;
    public CurrencyType updateType = CurrencyType.Soft;
    public int priceBase = 1000;
    public int priceStep = 100;
    public float priceScale = 1;
    protected int _price = 0;
    public int pay = 1;
    public CurrencyType currencyType = CurrencyType.Soft;
    public float valueBase = 250;
    public float valueMax = 270;
    public int rewardPointBase = 50;
}
