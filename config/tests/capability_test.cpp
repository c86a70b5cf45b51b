int placeholder_capability;
