-- What this content build is; downloaded by the hot update.
return {
    hot_version = 2,
    label = "hot update 2",
    heroes = { "Ostrel", "Marlo", "Brenn", "Tavren" },
}
