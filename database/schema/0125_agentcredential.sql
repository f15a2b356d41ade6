-- Credentials of the download agents. Each belongs to one terminal (TERMINALID, the
-- RegID its agent presents) and is issued and revoked by an administrator
-- (KivLoadServer --issue-credential / --revoke-credential). Only a SHA-256 digest of the
-- secret is kept; the secret is shown once, when it is issued.
CREATE TABLE AGENTCREDENTIAL (
  CREDENTIALID  VARCHAR(32) NOT NULL PRIMARY KEY,
  TERMINALID    INTEGER NOT NULL,
  SECRETHASH    VARCHAR(64) NOT NULL,
  DATEISSUED    TIMESTAMP NOT NULL,
  DATEREVOKED   TIMESTAMP
);
CREATE INDEX AGENTCREDENTIAL_TERMINAL ON AGENTCREDENTIAL (TERMINALID);
