[playlist]
NumberOfEntries=99999999999
File0=zero.wav
File4294967296=big.wav
