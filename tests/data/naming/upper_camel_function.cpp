// Fixture for the naming rule: the first function breaks it, the others keep it.
void MakeThing() {}
void makeThing() {}
void EntryPointFunc() {}
